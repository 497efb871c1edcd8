// The Fsys information dumps and the Fsys debug console ("dfs debug fsys [command...]" of
// the media core's console). The dumps only read state and take no lock, so they may show
// a state that is being changed. The console observes and steers: trace and debug flags,
// memory and sector dumps, register reads and writes, the device locks, error injection and
// the SD/MMC format override. It runs on the media core's console thread.
#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fs/fsys/cardglue.h"
#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

// ---- the dumps -----------------------------------------------------------------------------------

struct TypeText {
    uint16_t code;
    const char* text;
};
// The whole code must match. An unlisted one such as 0x8006 is printed as Unknown(8006), not as
// the 0x80FF row.
const TypeText kTypeTexts[] = {
    {0x0000, "HDD"},          {0x0100, "TDK Nand"},         {0x0200, "VX Build-in"},    {0x0300, "One Nand"},
    {0x0301, "One Nand NORMAL"}, {0x0302, "One Nand MUSIC"}, {0x0303, "One Nand Lumo"}, {0x0400, "eMMC"},
    {0x8000, "VX"},           {0x8001, "VX HG"},            {0x8002, "VX PRO"},         {0x8003, "VX PROHG"},
    {0x8004, "VX XC"},        {0x8005, "VX XCHG"},          {0x80FF, "Unknown VX"},     {0x8100, "CF"},
    {0x8200, "SSD"},          {0x8400, "MMCP"},
};

// Ends the output line itself, so the caller prints its label without a newline.
void print_type(uint16_t type) {
    for (const TypeText& t : kTypeTexts) {
        if (t.code == type) {
            std::printf("%s\n", t.text);
            return;
        }
    }
    std::printf("Unknown(%.4X)\n", type);
}

// Declared ahead because fsysDep_DumpInfo uses it before its definition among the console
// commands.
void dump_mutexes();

}  // namespace

void fsysDep_DumpOpenFiles(const FsysDrive* drive) {
    if (drive == nullptr) return;
    for (const FsysFileNode* n = drive->open_list; n != nullptr; n = n->next) {
        // The longest combination is 20 + 24 + 10 = 54 characters plus the terminator, so it fits
        // without being cut.
        char status[65];
        // The test for neither access bit must come first; otherwise such a node would fall into
        // the "read only" case, which looks just at the missing write bit.
        const char* access = (n->flags & (FSYS_NODE_READ | FSYS_NODE_WRITE)) == 0
                                 ? ", **** access error ****"
                             : (n->flags & FSYS_NODE_WRITE) == 0 ? ", read only"
                             : (n->flags & FSYS_NODE_READ) == 0  ? ", write only"
                                                                 : ", read/write";
        std::snprintf(status, sizeof status, "%s%s%s", (n->flags & FSYS_NODE_OPEN) ? "open" : "**** open error ****",
                      access, (n->flags & FSYS_NODE_TIMES) ? ", set time" : "");
        std::printf("open file info :\n");
        std::printf("  status            = %s\n", status);
        std::printf("  file & ext name   = \"%s\"\n", n->name);
        std::printf("  file info address = %p\n", static_cast<const void*>(n));
        std::printf("  file handle       = %p\n", reinterpret_cast<void*>(uintptr_t(n->handle)));
        // Attribute and start cluster live in the kit's PF_SFD, so a node without a kit file or
        // without its sfd skips these two lines.
        if (n->file != nullptr && n->file->sfd != nullptr) {
            std::printf("  file attribute    = 0x%02x\n", unsigned(n->file->sfd->ent.attr));
            std::printf("  start cluster     = 0x%08x\n", unsigned(n->file->sfd->ent.first_cluster));
        }
        if (n->flags & FSYS_NODE_TIMES) {
            // The names pair with times.v by index, so their order must follow that array.
            static const char* const kNames[11] = {"create date      ", "create time      ", "update date      ",
                                                   "update time      ", "access date      ", "create UTC Offset",
                                                   "create time_10ms ", "update UTC Offset", "update time_10ms ",
                                                   "access UTC Offset", "access time      "};
            for (int i = 0; i < 11; ++i) std::printf("  %s = 0x%04x\n", kNames[i], unsigned(n->times.v[i]));
        }
    }
}

void fsysDep_DumpDrives() {
    for (const FsysDrive* d = g_fsys.mounted_drives; d != nullptr; d = d->next) {
        // A zero kit letter is shown as a blank, so that no NUL character goes into the output.
        std::printf("\ndrive info : %c(%c)\n", d->letter, d->kit_letter ? d->kit_letter : ' ');
        const FsysDeviceStatus* s = d->status;
        const FsysDepDeviceState* st = d->state;
        std::printf("  device status     =");
        if (s != nullptr) {
            if (s->flags & FSYS_STAT_WP) std::printf(" wp");
            if (s->flags & FSYS_STAT_RO) std::printf(" ro");
            if (s->flags & FSYS_STAT_BBO) std::printf(" bbo");
            if (s->flags & FSYS_STAT_NOM) std::printf(" nom");
            if (s->flags & FSYS_STAT_FAKE) std::printf(" fake");
            // The mask drops bit 0x4000 and the low byte: 0x8004 and 0xC001 both become 0x8000 and
            // match, while 0x8100 stays 0x8100 and does not.
            if ((s->type & 0xBF00) == 0x8000 && st != nullptr && (st->power_save & 1)) std::printf(" sleep");
        }
        std::printf("\n  device type       = ");
        print_type(s != nullptr ? s->type : 0xFFFF);
        std::printf("  mount device name = \"%s\"\n", d->mount_path);
        std::printf("  open  device name = \"%s\"\n", d->row != nullptr ? d->row->name : "");
        std::printf("  fd                = %d\n", st != nullptr ? st->fd : -1);
        std::printf("  reference count   = %d\n", st != nullptr ? int(st->refcount) : 0);
        std::printf("  transfer rate     = %ld\n", long(s != nullptr ? s->rate : 0));
        std::printf("  page size         = %ld\n", long(s != nullptr ? s->page_size : 0));
        std::printf("  total sector      = %ld\n", long(s != nullptr ? s->total_sectors : 0));
        // The "org" figures come from the device status, the "adj" ones from the drive, so a
        // difference between the two lines shows an adjustment.
        std::printf("  block size (org)  = %08X\n", unsigned(s != nullptr ? s->block_size : 0));
        std::printf("  block size (adj)  = %08X\n", unsigned(d->block_size));
        std::printf("  block start(org)  = %08X\n", unsigned(s != nullptr ? s->block_start : 0));
        std::printf("  block start(adj)  = %08X\n", unsigned(d->block_start));
        std::printf("  ID                = ");
        for (int i = 0; i < 24; ++i) {
            // Breaks the 24 bytes into three rows of eight; the 22 blanks match the width of the
            // label, which lines the rows up.
            if (i > 0 && i % 8 == 0) std::printf("\n%22s", "");
            std::printf("%.2X ", unsigned(s != nullptr ? s->id[i] : 0));
        }
        std::printf("\n  drive status      = %s%s\n", (d->flags & FSYS_DRV_MOUNTED) ? "mount" : "unmount",
                    (d->flags & FSYS_DRV_DEFERRED) ? ", bootinfo" : "");
        std::printf("  current dir       = \"%s\"\n", d->cwd);
        std::printf("  partition         = %d\n", int(d->partition));
        // The boot parameters as the kit read them at its mount (none while the mount is
        // deferred to the stored boot info).
        const PF_VOLUME* vol = (d->flags & FSYS_DRV_DEFERRED) ? nullptr : d->vol;
        // Unlike the device lines above, this block is left out entirely when there is no mounted
        // volume, rather than filled with zeros.
        if (vol != nullptr && vol->mounted) {
            const PF_BPB& b = vol->bpb;
            std::printf("  BPB_SecPerClus    = %d\n", int(b.sectors_per_cluster));
            std::printf("  BPB_RsvdSecCnt    = %d\n", int(b.reserved_sectors));
            std::printf("  BPB_RootEntCnt    = %d\n", int(b.root_entries));
            std::printf("  BPB_NumFATs       = %d\n", int(b.num_fats));
            std::printf("  BPB_Media         = 0x%02x\n", unsigned(b.media));
            std::printf("  BPB_TotSec16/32   = 0x%08lx\n", static_cast<unsigned long>(b.total_sectors));
            std::printf("  BPB_FATSz16/32    = %ld\n", static_cast<long>(b.fat_size));
            std::printf("  BPB_RootClus      = %ld\n", static_cast<long>(b.root_cluster));
            std::printf("  BPB_FSInfo        = %d\n", int(b.fsinfo_sector));
            std::printf("  BPB_BkBootSec     = %d\n", int(b.backup_boot_sector));
        }
        fsysDep_DumpOpenFiles(d);
    }
}

void fsysDep_DumpAccessLog() {
    // The device layer keeps no per-transfer record: the log is always empty.
    std::printf("\n");
    std::printf("MediaAccessLog  : max %ld records\n", 0L);
}

// The two "$" lines bracket the area in the output; the mutex dump in fsysDep_DumpInfo uses the
// same form.
void fsysDep_DumpLogArea(const char* name, int32_t area) {
    std::printf("\n$ %s {\n", name);
    MediaMountLog_Dump(area);
    std::printf("$ %s }\n", name);
}

// Prints the full state when bit 0 of g_fsysStatus is set. Otherwise it prints just the two
// version banners and the mount log, and returns FSYS_ERR_NOT_INIT.
int32_t fsysDep_DumpInfo() {
    std::printf("\n******** Fsys - %s ********\n\n", g_fsysVersion);
    // Read once, so the printed body and the return value agree even if the status changes while
    // the dump runs.
    bool ready = (g_fsysStatus & 1) != 0;
    if (ready) {
        std::printf("O_DIRECT        : %s\n", g_fsys.direct_flag != 0 ? "enable" : "disable");
        std::printf("mmap address    : %p(%p)\n", static_cast<void*>(g_fsys.mapped_base),
                    static_cast<void*>(g_fsys.work_base));
        std::printf("mmap size       : 0x%lx\n", static_cast<unsigned long>(g_fsys.mapped_size));
        std::printf("work size       : 0x%lx\n", static_cast<unsigned long>(g_fsys.work_size));
        std::printf("work media size : 0x%x\n", 0u);
        std::printf("direct buffer   :\n");
        for (const FsysDirectArea& a : m_directBufferMPR) {
            std::printf("  address = 0x%08lx, size = 0x%08lx\n", static_cast<unsigned long>(a.start),
                        static_cast<unsigned long>(a.size));
        }
        fsysDep_DumpDrives();
        fsysDep_DumpAccessLog();
        fsysDep_DumpLogArea("FSYSLOG", 1);
        fsysDep_DumpLogArea("FSYSCALLLOG", 2);
        // The handler array ends with a null pointer. For each handler its own dump comes first,
        // then the drives whose row has the same class, so the output is grouped by class and not
        // by mount order. A drive without a row is passed over here.
        for (const FsysTypeHandler* const* h = g_fsysTypeHandlers; *h != nullptr; ++h) {
            if ((*h)->dump != nullptr) (*h)->dump();
            for (FsysDrive* d = g_fsys.mounted_drives; d != nullptr; d = d->next) {
                if (d->row != nullptr && d->row->cls == (*h)->cls && d->h_dump != nullptr) d->h_dump(d);
            }
        }
        std::printf("\n$ MUTEXLOG {\n");
        dump_mutexes();
        std::printf("$ MUTEXLOG }\n");
    }
    std::printf("\n******** Fsys - %s ********\n\n", g_fsysVersion);
    // Stands outside the ready block, so the mount log can be read even when Fsys did not start.
    MediaMount_DumpLog();
    return ready ? 0 : FSYS_ERR_NOT_INIT;
}

namespace {

// ---- the console -----------------------------------------------------------------------------------

constexpr int32_t kPage = 4096;

using Args = char**;
// The number is a literal given by the caller to tell which check refused the input. It does not
// follow the line positions in the source.
void print_error(int line) { std::printf("error(%d)\n", line); }

// Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. Empty text and trailing
// characters such as "12k" are refused, though the output may have been written by then. strtoull
// accepts a minus sign and returns its maximum on overflow, so range checks belong to the callers.
bool number(const char* text, unsigned long long* out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    *out = std::strtoull(text, &end, 0);
    return end != nullptr && *end == '\0';
}

// Hex dump of `size` bytes at `data`, the addresses counted from `address`.
void hex_dump(const uint8_t* data, uint64_t address, uint32_t size) {
    // Prints rows of 16 bytes. With size 20 the second row has n = 4, and the other 12 cells
    // become three blanks each, so the text column stays aligned.
    for (uint32_t line = 0; line < size; line += 16) {
        std::printf("%08lX ", static_cast<unsigned long>(address + line));
        uint32_t n = size - line < 16 ? size - line : 16;
        for (uint32_t i = 0; i < 16; ++i) {
            // Both formats are three characters wide; the dash before byte 8 marks the middle of
            // the row.
            if (i < n) std::printf(i == 8 ? "-%02X" : " %02X", unsigned(data[line + i]));
            else std::printf("   ");
        }
        std::printf("  ");
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t c = data[line + i];
            // Bytes outside 0x20 to 0x7E become dots, so control codes do not reach the terminal.
            std::printf("%c", c >= 0x20 && c < 0x7F ? char(c) : '.');
        }
        std::printf("\n");
    }
}

// Replaces the whole trace mask, keeping the low 16 bits: 0x10010 becomes 0x0010. That bit, 0x10,
// turns on the cluster-list and RecoverySeekPoint lines of the file layer.
int32_t cmd_common(int32_t argc, Args argv) {
    unsigned long long v = 0;
    if (argc < 3 || !number(argv[2], &v)) {
        print_error(101);
        return 0;
    }
    g_fsysTrace = uint16_t(v);
    return 0;
}

// A physical address the machine maps: RAM or a register page.
bool mapped(uint32_t phys, uint32_t size) { return hw::ram_ptr(phys, size) != nullptr || hw::is_register(phys); }

// Reads one register or memory cell, or writes it when a fifth argument is present. All arguments
// are checked before /dev/mem is opened, so a refused command touches no hardware.
int32_t cmd_port(int32_t argc, Args argv) {
    if (argc < 4) {
        print_error(170);
        return 0;
    }
    unsigned long long size = 0, address = 0, data = 0;
    // The width must be settled first: the next check divides by it, and a zero would be a
    // division by zero.
    if (!number(argv[2], &size) || (size != 1 && size != 2 && size != 4)) {
        print_error(177);
        return 0;
    }
    // Alignment also keeps the access within one page: four bytes at page offset 0xFFC end exactly
    // at 0x1000, so mapping a single page is enough. The test against 0xFFFFFFFF precedes the
    // casts to 32 bits, which would drop the high part.
    if (!number(argv[3], &address) || address > 0xFFFFFFFFull || address % size != 0 ||
        !mapped(uint32_t(address), uint32_t(size))) {
        print_error(184);
        return 0;
    }
    bool write = argc >= 5;
    // The data must fit the width: size 1 allows (1 << 8) - 1 = 0xFF, size 2 allows 0xFFFF. A
    // larger value is refused rather than cut.
    if (write && (!number(argv[4], &data) || data > (size == 4 ? 0xFFFFFFFFull : (1ull << (8 * size)) - 1))) {
        print_error(193);
        return 0;
    }
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) {
        std::printf("fsys error - debug(%d)\n", 201);
        return 0;
    }
    // mmap needs a page-aligned offset, so the address is split: 0x12345678 maps page 0x12345000
    // and the access goes to offset 0x678 in it.
    uint32_t base = uint32_t(address) & ~uint32_t(kPage - 1);
    void* page = posix::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(base));
    if (page == MAP_FAILED || page == nullptr) {
        posix::close(fd);
        std::printf("fsys error - debug(%d)\n", 208);
        return 0;
    }
    auto* at = static_cast<volatile uint8_t*>(page) + (uint32_t(address) - base);
    unsigned long phys = static_cast<unsigned long>(address);
    // The access is made in exactly the requested width, because a device register can react
    // differently to a narrower or wider one.
    if (size == 1) {
        if (write) hw::wr8(at, uint8_t(data));
        else std::printf("0x%08lx : 0x%02x\n", phys, unsigned(hw::rd8(at)));
    } else if (size == 2) {
        if (write) hw::wr16(at, uint16_t(data));
        else std::printf("0x%08lx : 0x%04x\n", phys, unsigned(hw::rd16(at)));
    } else {
        if (write) hw::wr32(at, uint32_t(data));
        else std::printf("0x%08lx : 0x%08lx\n", phys, static_cast<unsigned long>(hw::rd32(at)));
    }
    posix::munmap(page, kPage);
    posix::close(fd);
    return 0;
}

// Dumps sectors of the device node named in argv[2], opened read-only. The count defaults to 1 and
// may be at most 0x10000; a count of 0 prints nothing.
int32_t cmd_dumpsec(int32_t argc, Args argv) {
    unsigned long long sector = 0, count = 1;
    if (argc < 4 || !number(argv[3], &sector) || (argc >= 5 && (!number(argv[4], &count) || count > 0x10000))) {
        print_error(262);
        return 0;
    }
    int fd = posix::open(argv[2], O_RDONLY);
    if (fd < 0) {
        std::printf("fsys error - debug(%d)\n", 274);
        return 0;
    }
    // One seek is enough, since each read moves the file position on by a sector.
    if (posix::lseek(fd, off_t(sector * FSYS_SECTOR), SEEK_SET) < 0) {
        std::printf("fsys error - debug(%d)\n", 290);
        posix::close(fd);
        return 0;
    }
    uint8_t buffer[FSYS_SECTOR];
    for (unsigned long long i = 0; i < count; ++i) {
        // A short read, such as at the end of the device, stops the dump just like an error; the
        // sectors already printed remain.
        if (posix::read(fd, buffer, sizeof buffer) != ssize_t(sizeof buffer)) {
            std::printf("fsys error - debug(%d)\n", 297);
            break;
        }
        std::printf("SECTOR: 0x%08lX\n", static_cast<unsigned long>(sector + i));
        // Address 0 makes the offsets count from the start of each sector, whose number stands in
        // the line above.
        hex_dump(buffer, 0, FSYS_SECTOR);
    }
    posix::close(fd);
    return 0;
}

// Memory of the machine: only what it maps (its RAM), never a host address.
int32_t cmd_dump(int32_t argc, Args argv) {
    // The size defaults to one byte and is limited to 1 MiB. The address is checked against 32
    // bits before the cast below, which would otherwise turn 0x100000000 into 0.
    unsigned long long address = 0, size = 1;
    if (argc < 3 || !number(argv[2], &address) || (argc >= 4 && !number(argv[3], &size)) || size == 0 ||
        size > 0x100000 || address > 0xFFFFFFFFull) {
        print_error(322);
        return 0;
    }
    // The whole range is passed, not just its start. Register pages, which the port command
    // accepts, are refused here because the lookup covers RAM alone.
    const auto* data = static_cast<const uint8_t*>(hw::ram_ptr(uint32_t(address), size_t(size)));
    if (data == nullptr) {
        print_error(322);
        return 0;
    }
    hex_dump(data, address, uint32_t(size));
    return 0;
}

// Collects letters from all arguments, so "wr" and "w r" both give 0x03. Without any letters it
// stores 0, which clears the flags.
int32_t cmd_vxstat(int32_t argc, Args argv) {
    uint32_t flags = 0;
    for (int32_t i = 2; i < argc; ++i) {
        for (const char* c = argv[i]; *c != '\0'; ++c) {
            switch (*c) {
            case 'w': flags |= 0x01; break;
            case 'r': flags |= 0x02; break;
            case 'b': flags |= 0x04; break;
            case 'm': flags |= 0x08; break;
            case 'f': flags |= 0x80; break;
            // Returns before the store, so one wrong letter leaves the earlier flags as they were.
            default: print_error(379); return 0;
            }
        }
    }
    g_fsysDepVxcore_DebugFlag.store(flags);
    return 0;
}

// The device locks the console itself holds: it unlocks no other holder's lock.
bool s_console_holds[FSYS_LOCKS];

// Prints the state of each device lock and up to 44 raw bytes of its object, fewer if the object
// is smaller. It serves both the dumpmutex command and the full dump.
void dump_mutexes() {
    for (int n = 0; n < FSYS_LOCKS; ++n) {
        size_t size = 0;
        const auto* bytes = static_cast<const uint8_t*>(fsysDep_DeviceLockObject(n, &size));
        std::printf("DeviceMutex(%d) %s\n", n, fsysDep_IsDeviceLocked(n) ? "locked" : "unlocked");
        for (size_t i = 0; i < 44 && i < size; ++i) std::printf("%02x ", unsigned(bytes[i]));
        std::printf("\n");
    }
    std::printf("%s %s\n", "timer list mutex", fsysDep_IsTimerListLocked() ? "locked" : "unlocked");
}

int32_t cmd_dumpmutex(int32_t, Args) {
    dump_mutexes();
    return 0;
}

// Applies one verb to a list of lock numbers. Another verb than "lock" or "unlock" ends the
// command without output.
int32_t cmd_setmutex(int32_t argc, Args argv) {
    if (argc < 4) return 0;
    bool lock = std::strcmp(argv[2], "lock") == 0;
    if (!lock && std::strcmp(argv[2], "unlock") != 0) return 0;
    for (int32_t i = 3; i < argc; ++i) {
        unsigned long long id = 0;
        // The range is tested on the 64-bit value before it becomes an int index. A bad number is
        // skipped and the remaining ones are still handled.
        if (!number(argv[i], &id) || id >= FSYS_LOCKS) {
            std::printf("skip illegal mutexid(%d)\n", int(std::strtol(argv[i], nullptr, 0)));
            continue;
        }
        int n = int(id);
        if (lock) {
            // Holding is a flag, not a count: locking the same number twice takes the lock once,
            // and one unlock gives it back.
            if (s_console_holds[n]) continue;
            std::printf("Lock mutex(%d)\n", n);
            fsysDep_LockDevice(n);
            // Set after the lock is obtained, and cleared before it is released, so the flag does
            // not claim a lock that the console has already given up.
            s_console_holds[n] = true;
        } else {
            if (!s_console_holds[n]) continue;
            std::printf("Unlock mutex(%d)\n", n);
            s_console_holds[n] = false;
            fsysDep_UnlockDevice(n);
        }
    }
    return 0;
}

int32_t cmd_log(int32_t, Args) {
    fsysDep_DumpInfo();
    return 0;
}

// With fewer than four arguments it lists the devices, their current switches and the meaning of
// the bits; otherwise it replaces the switch of one device.
int32_t cmd_debugdevice(int32_t argc, Args argv) {
    if (argc < 4) {
        std::printf("debugdevice ${deviceid} ${debugflag}\n        DeviceName\tDeviceID        DebugFlag\n");
        for (const FsysDepDevice& row : g_fsysDepDevices) {
            // The switch is looked up by row.index, the same number the user types as device ID,
            // and not by the position in the table.
            std::printf("        %-12s\t%d\t\t0x%02lx\n", row.name, int(row.index),
                        static_cast<unsigned long>(g_fsys.debug_switch[row.index]));
        }
        static const char* const kLegend[4] = {"Fsys_Mount", "Fsys_Read", "Fsys_Write, Fsys_WriteAndFlush",
                                               "Set Bad Block Over Flag"};
        std::printf("        DebugFlag\n");
        // The legend's order fixes the bits: entry 0 is 0x01 and entry 3 is 0x08, so an entry must
        // not be moved.
        for (int i = 0; i < 4; ++i) std::printf("          0x%02x  %s\n", 1u << i, kLegend[i]);
        return 0;
    }
    unsigned long long id = 0, value = 0;
    if (!number(argv[2], &id) || !number(argv[3], &value)) return 0;
    // Guards the array index below; the comparison is made in 64 bits, so a huge number cannot
    // wrap into the valid range.
    if (id >= uint64_t(FSYS_DEVICE_IDS)) {
        std::printf("device id over DEVICEID_MAX(%d)\n", FSYS_DEVICE_IDS);
        return 0;
    }
    g_fsys.debug_switch[id] = uint32_t(value);
    std::printf("Debug Flag Set (Value 0x%lx) to DeviceID %d\n", static_cast<unsigned long>(value), int(id));
    return 0;
}

struct FlagRow {
    const char* name;
    // Gives variables and setter functions of different types one signature. The conversion
    // happens inside the setter: "mediamount_starttest" keeps 8 bits, so 0x100 stores 0 there.
    void (*set)(uint32_t value);
};
const FlagRow kFlags[] = {
    {"depend_trace", [](uint32_t v) { g_fsysDependTrace = v; }},
    {"mediamount_trace", [](uint32_t v) { g_MediaMount_DebugFlag = v; }},
    {"mediadetect_trace", [](uint32_t v) { MediaDetect_SetDebugFlag(int32_t(v)); }},
    {"mediamount_starttest", [](uint32_t v) { g_MediaMount_StartTestFlag = uint8_t(v); }},
    {"fakemode", [](uint32_t v) { MediaDetect_SetFakeMode(int32_t(v)); }},
};

// A missing value, an unreadable number and an unknown name all fall through to the usage text
// with the list of names.
int32_t cmd_setflag(int32_t argc, Args argv) {
    unsigned long long value = 0;
    if (argc >= 4 && number(argv[3], &value)) {
        for (const FlagRow& row : kFlags) {
            if (std::strcmp(row.name, argv[2]) != 0) continue;
            row.set(uint32_t(value));
            std::printf("set %s = %08lx\n", row.name, static_cast<unsigned long>(uint32_t(value)));
            return 0;
        }
    }
    std::printf("argv error.\n  setflag flag-name flag\nsupport flags \n");
    for (const FlagRow& row : kFlags) std::printf("\t%s\n", row.name);
    return 0;
}

struct NamedCode {
    const char* name;
    uint32_t code;
};
// The codes lie below bit 8, which leaves the bits from 8 up free for the cluster size in the same
// word.
const NamedCode kFsTypes[] = {{"fat12", 0x10}, {"fat16", 0x20}, {"fat32", 0x30}, {"exfat", 0x40}};
// The position is part of the result: cmd_formatflags stores index + 1, keeping 0 for "auto". The
// sizes double up to 8192 and then jump to 65536, so the index cannot be derived as a logarithm.
// The loop there repeats the length 15.
constexpr uint32_t kClusterSizes[15] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 65536};

int32_t cmd_formatflags(int32_t argc, Args argv) {
    uint32_t type = 0, cluster = 0;
    const char* type_name = nullptr;
    uint32_t sectors = 0;
    if (argc >= 3) {
        for (const NamedCode& t : kFsTypes) {
            if (std::strcmp(t.name, argv[2]) == 0) {
                type = t.code;
                type_name = t.name;
            }
        }
    }
    unsigned long long spc = 0;
    if (argc >= 4 && number(argv[3], &spc)) {
        for (uint32_t i = 0; i < 15; ++i) {
            if (kClusterSizes[i] == spc) {
                // For example, 64 sectors stand at index 6 and give 7 << 8 = 0x700; together with
                // "fat32" the override becomes 0x730.
                cluster = (i + 1) << 8;
                sectors = kClusterSizes[i];
            }
        }
    }
    // Stored on every call. Without arguments, or with names and sizes that are not in the tables,
    // the parts stay 0, so a bare "formatflags" resets the override to auto.
    g_fsysNandFormatOverride = type | cluster;
    if (type_name != nullptr) std::printf("fsType            : %s\n", type_name);
    else std::printf("fsType            : auto\n");
    if (sectors != 0) std::printf("SectorsPerCluster : %lu\n", static_cast<unsigned long>(sectors));
    else std::printf("SectorsPerCluster : auto\n");
    return 0;
}

int32_t cmd_set_rw_error(int32_t argc, Args argv) {
    unsigned long long v[5] = {};
    bool ok = argc >= 7;
    // The five values are argv[2] to argv[6], hence the minimum of seven arguments. The first one
    // that does not parse ends the loop, and no error injection is set up.
    for (int i = 0; ok && i < 5; ++i) ok = number(argv[2 + i], &v[i]);
    if (!ok) {
        std::printf("argv error. command format\n  set_rw_error ${ID} ${Media} ${LBA} ${Size} ${flag}\n");
        return 0;
    }
    if (fsysDep_SetErrGen(int(v[0]), uint32_t(v[1]), uint32_t(v[2]), uint32_t(v[3]), uint32_t(v[4])) == 0) {
        std::printf("Success.(ID = %ld, DevID = %ld, LBA = 0x%lx. Size = 0x%lx, Flags = 0x%lx)\n", long(v[0]),
                    long(v[1]), static_cast<unsigned long>(v[2]), static_cast<unsigned long>(v[3]),
                    static_cast<unsigned long>(v[4]));
    } else {
        std::printf("Error.\n");
    }
    return 0;
}

// The capacity and vendor checks: no card answers them (0x80000011) once the media name reads.
int32_t cmd_mediachk_unsupported(int32_t argc, Args argv) {
    if (argc < 3) {
        // Two commands share this handler, so argv[1] supplies the name in the messages.
        std::printf("error:\n %s [media]\n", argv[1]);
        return 0;
    }
    if (fsys_AdjMediaType(argv[2]) < 0) {
        std::printf("error: invalid media type (%s)\n", argv[2]);
        return 0;
    }
    std::printf("%s Result = 0x%08x\n", argv[1], 0x80000011u);
    return 0;
}
// The media check of the adjustment commands on a medium by its name.
int32_t cmd_mediachk(int32_t argc, Args argv) {
    if (argc < 3) {
        std::printf("error:\n %s [media]\n", argv[1]);
        return 0;
    }
    // A negative type means the name is not known; it is reported here and does not reach the
    // check.
    int32_t type = fsys_AdjMediaType(argv[2]);
    if (type < 0) {
        std::printf("error: invalid media type (%s)\n", argv[2]);
        return 0;
    }
    std::printf("%s Result = 0x%08x\n", argv[1], static_cast<uint32_t>(fsys_AdjMediaCheck(type)));
    return 0;
}
// The format of the adjustment commands on a medium by its name, in a mode by its name.
int32_t cmd_mapfmt(int32_t argc, Args argv) {
    if (argc < 4) {
        std::printf("error:\n %s [media] [mode]\n", argv[1]);
        return 0;
    }
    // Both names are translated before either is tested, and the format starts only if both are
    // valid. With two bad names the message is about the medium.
    int32_t type = fsys_AdjMediaType(argv[2]), mode = fsys_AdjFormatMode(argv[3]);
    if (type < 0) {
        std::printf("error: invalid media type (%s)\n", argv[2]);
        return 0;
    }
    if (mode < 0) {
        std::printf("error: invalid format mode (%s)\n", argv[3]);
        return 0;
    }
    // The cast shows a negative result as its eight hexadecimal digits.
    std::printf("%s Result = 0x%08x\n", argv[1], static_cast<uint32_t>(fsys_AdjFormat(type, mode)));
    return 0;
}
// The card driver's tester requests: each opens the card-format node again (the descriptor
// of the one before is closed, so that repeated requests keep one open), sends its request
// with argument 0, and `jclose` and `jstop` close the node after theirs.
struct TesterRow {
    // Matched with argv[1]. The name also needs an entry in kCommands that leads to cmd_tester, or
    // the row cannot be reached from the console.
    const char* name;
    unsigned long request;
    int open_line;      // the line the open failure names
    const char* error;  // what a refused request prints after its errno
    bool closes;
};
constexpr TesterRow kTesterRows[] = {
    {"resp", 0xC0047635, 731, " [fsys] CNL_TESTER_ACCEPT err \n", false},
    {"conn", 0xC0047634, 751, " [dfs] CNL_TESTER_CONNECT err \n", false},
    {"jstatus", 0xC0047639, 781, " [dfs] CNL_TESTER_CNL_STATUS err \n", false},
    {"jtransprinton", 0xC0047645, 801, " [dfs] CNL_TESTER_PRINT_TRANSRATE err \n", false},
    {"jlogadrs", 0xC0047646, 822, " [dfs] CNL_TESTER_PRINT_LOGADRS err \n", false},
    {"jclose", 0xC0047640, 840, " [dfs] CNL_TESTER_PRINT_JETCLOSE err \n", true},
    {"jstop", 0xC0047647, 861, " [dfs] CNL_TESTER_PRINT_JETCLOSE err \n", true},
};
int s_tester_fd = -1;  // the console's own descriptor of "/dev/vx"; the console runs on one task

// One handler for all tester names: it finds its row again through argv[1], then reopens the node
// and sends the row's request.
int32_t cmd_tester(int32_t, Args argv) {
    const TesterRow* row = nullptr;
    for (const TesterRow& r : kTesterRows)
        if (std::strcmp(r.name, argv[1]) == 0) row = &r;
    if (row == nullptr) return 0;
    // A failed open leaves a negative value here, so the next request skips this close and simply
    // tries to open again.
    if (s_tester_fd >= 0) posix::close(s_tester_fd);
    s_tester_fd = posix::open("/dev/vx", O_RDWR);
    if (s_tester_fd < 0) {
        std::printf(" [fsys] err line(%d)\n", row->open_line);
        return 0;
    }
    if (posix::ioctl(s_tester_fd, row->request, nullptr) < 0) {
        // errno is read straight after the failed ioctl, before the close further down could
        // change it.
        std::printf("errno(%d)\n", errno);
        std::printf("%s", row->error);
    }
    if (row->closes) {
        // Runs even when the request was refused. Setting -1 afterwards keeps the next command
        // from closing a number that may by then belong to another open file.
        posix::close(s_tester_fd);
        s_tester_fd = -1;
    }
    return 0;
}

// The card-interface switch: the card keeps its power when it is unmounted.
int32_t cmd_vxifon(int32_t, Args) {
    MediaMountVX_SetKeepPower(1);
    return 0;
}
// The media-mount commands: the group and its sub-command follow "mm".
int32_t cmd_mm(int32_t argc, Args argv) { return MediaMount_DebugCommand(argc, argv); }

struct Command {
    const char* name;
    // Handlers get the full argument vector, so argv[1] is the command's own name and its
    // parameters start at argv[2]. The result is not used by the caller.
    int32_t (*run)(int32_t argc, Args argv);
};
// The null row at the end stops the search in Fsys_SetDebug, so new entries go before it. Several
// names may lead to one handler, which then tells them apart by argv[1].
const Command kCommands[] = {
    {"common", cmd_common},           {"port", cmd_port},
    {"dumpsec", cmd_dumpsec},         {"dump", cmd_dump},
    {"vxstat", cmd_vxstat},           {"dumpmutex", cmd_dumpmutex},
    {"setmutex", cmd_setmutex},       {"mediachk", cmd_mediachk},
    {"mapfmt", cmd_mapfmt},          {"mediachkcapa", cmd_mediachk_unsupported},
    {"mediachkvendor", cmd_mediachk_unsupported}, {"log", cmd_log},
    {"debugdevice", cmd_debugdevice}, {"setflag", cmd_setflag},
    {"resp", cmd_tester},            {"conn", cmd_tester},
    {"vxifon", cmd_vxifon},          {"jstatus", cmd_tester},
    {"mm", cmd_mm},              {"jtransprinton", cmd_tester},
    {"jlogadrs", cmd_tester},        {"jclose", cmd_tester},
    {"jstop", cmd_tester},           {"formatflags", cmd_formatflags},
    {"set_rw_error", cmd_set_rw_error}, {nullptr, nullptr},
};

// The text is separate from kCommands: a new command does not appear here until its line is added.
void print_help() {
    std::printf("\ndfs debug fsys [command...]\n\ncommand:\n");
    static const char* const kLines[] = {
        "  common  bit", "  port    size address [write data]", "  dumpsec device sector [count]",
        "  dump    address [size]", "  vxstat  [w|r|b|f|m]", "  dumpmutex", "  setmutex [lock|unlock] ${mutexid} ...",
        "  mediachk [media]", "  mapfmt [media] [quick|full]", "  mediachkcapa [media]", "  mediachkvendor [media]",
        "  log", "  debugdevice ${deviceid} ${debugflag}", "  setflag flag-name flag"};
    for (const char* line : kLines) std::printf("%s\n", line);
    std::printf("\n");
}

}  // namespace

// Entry point of the console. argv[0] is not examined and argv[1] selects the command; with
// argv[0] alone it prints the help. The result is 1 in every case, so a failed or unknown command
// is not visible to the caller, and an unknown name prints nothing.
int32_t Fsys_SetDebug(int32_t argc, char** argv) {
    if (argc <= 0 || argv == nullptr) return 1;
    if (argc < 2) {
        print_help();
        return 1;
    }
    for (const Command* c = kCommands; c->name != nullptr; ++c) {
        if (argv[1] != nullptr && std::strcmp(c->name, argv[1]) == 0) {
            c->run(argc, argv);
            break;
        }
    }
    // stdout may be buffered, so the command's output is pushed out before control goes back to
    // the console.
    std::fflush(stdout);
    return 1;
}
