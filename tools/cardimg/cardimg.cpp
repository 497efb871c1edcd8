// cardimg: lists and changes card images through the camera's FAT/exFAT kit.
//   cardimg ls IMAGE [PATH]        cardimg put IMAGE FILE PATH     cardimg get IMAGE PATH FILE
//   cardimg rm IMAGE PATH          cardimg mkdir IMAGE PATH        cardimg info IMAGE
//   cardimg find IMAGE [PATH]      (every file below PATH, with its size and time stamp)
// Paths are card paths such as \DCIM\100TEST\A.JPG ('/' works too). An MBR partition (a
// card the camera formatted holds one) is found by itself; `info` prints where it starts, for
// the tools that need the offset (mtools' IMAGE@@OFFSET). New entries get the host's local
// time. Any failure prints a message and exits with status 1 (2 for bad usage: tools/cli); a
// put that does not fit is refused before anything is written, and one that fails on the way
// leaves no file behind.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/prfile/pf_disk.h"
#include "platform/prfile/pf_drivers.h"
#include "platform/sys/sys.h"
#include "tools/cli/tool_cli.h"

namespace {

// Bytes a read of a card file, and of a host file put on the card: a chunk small enough to
// stay in the processor's cache between the two copies it passes through (a megabyte's
// buffer made the put of 512 MiB a third slower than mcopy's).
constexpr uint32_t kChunk = 64u << 10;
constexpr size_t kPutBuffer = kChunk;
// Bytes of a regular host file mapped at a time, and written to the card at a time from the
// mapping.
constexpr uint64_t kPutWindow = 16u << 20;
constexpr uint32_t kPutPiece = 4u << 20;

const char* kit_message(int32_t err) {
    switch (err) {
    case PF_ERR_ENOENT: return "no such file or directory";
    case PF_ERR_EIO: return "input/output error or corrupt volume";
    case PF_ERR_EACCES: return "access denied (read-only, in use or not empty)";
    case PF_ERR_EEXIST: return "already exists";
    case PF_ERR_EISDIR: return "is a directory";
    case PF_ERR_EINVAL: return "invalid path or name";
    case PF_ERR_EMFILE: return "too many open files";
    case PF_ERR_EFBIG: return "file too large for FAT";
    case PF_ERR_ENOSPC: return "no space left on the volume";
    default: return "failed";
    }
}

int fail(const char* op, const std::string& what, int32_t err) {
    fprintf(stderr, "cardimg %s: %s: %s (error %d)\n", op, what.c_str(), kit_message(err), err);
    return 1;
}

std::string kit_path(std::string p) {
    for (char& c : p)
        if (c == '/') c = '\\';
    if (p.empty() || p[0] != '\\') p = "\\" + p;
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    return "A:" + p;
}

// New files and folders are stamped with the host's local time, as a computer's own file
// system stamps them.
void local_time(PF_SYS_TIME* out) {
    int64_t ns = sys::realtime_ns();
    time_t seconds = time_t(ns / sys::kNsPerSec);
    struct tm tm;
    if (!localtime_r(&seconds, &tm)) {
        *out = PF_SYS_TIME{};
        return;
    }
    *out = {uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday),
            uint16_t(tm.tm_hour),        uint16_t(tm.tm_min),     uint16_t(tm.tm_sec > 59 ? 59 : tm.tm_sec),
            uint16_t(ns % sys::kNsPerSec / 10000000)};
}

// The name to show for an entry: its long name, or its short alias when the long name holds
// characters outside the code set (shown as '#', which names nothing) and the alias does not.
const char* shown_name(const PF_DTA& dta) {
    bool long_readable = true;
    for (uint32_t i = 0; i < dta.ent.long_len; ++i)
        if (dta.ent.long_name[i] >= 0x80) long_readable = false;
    if (long_readable || !dta.ent.short_name[0]) return dta.lfn;
    for (const char* c = dta.ent.short_name; *c; ++c)
        if (uint8_t(*c) >= 0x80) return dta.lfn;
    return dta.ent.short_name;
}

void usage_text(FILE* out) {
    fprintf(out,
            "usage: cardimg ls IMAGE [PATH]\n"
            "       cardimg put IMAGE FILE PATH\n"
            "       cardimg get IMAGE PATH FILE [PATH FILE]...\n"
            "       cardimg rm IMAGE PATH\n"
            "       cardimg mkdir IMAGE PATH\n"
            "       cardimg info IMAGE\n"
            "       cardimg find IMAGE [PATH]\n"
            "       cardimg --help\n"
            "Lists and changes the FAT or exFAT volume of a card image through the camera's own file-system\n"
            "engine. PATH is a card path (\\DCIM\\100TEST\\A.JPG, or /DCIM/100TEST/A.JPG); FILE a host file.\n"
            "An image with a partition table (as the camera formats a card) is read at its first partition:\n"
            "info prints where it starts (\"offset\", in bytes), for mtools' IMAGE@@OFFSET.\n"
            "get copies each card file to its host file; one that cannot be copied fails the run (1), the others are copied.\n"
            "find prints every file below PATH (the whole card without one), one a line: its size in bytes,\n"
            "its modification time as the card stores it (YYYY-MM-DD HH:MM:SS) and its card path.\n"
            "Exit status: 0 done, 1 refused (the path and the reason on standard error), 2 a usage error.\n");
}

int usage() { return tool::usage_error(usage_text); }

// The volume's place on the image and its make: the offset and size of the partition the kit
// mounted (the whole image when it has no partition table) and what mtools and fsck.fat take.
int info(const char* image, const PDM_PARTITION& part) {
    PF_DEV_INF dev;
    if (pf_getdev('A', &dev) != 0) return fail("info", image, errnum());
    PF_VOLTAB label{};
    pf_getvol('A', &label);
    static const char* const kFormats[] = {"FAT12", "FAT16", "FAT32", "exFAT"};
    const uint64_t offset = uint64_t(part.start) * PF_SECTOR_SIZE;
    const uint64_t cluster = uint64_t(dev.bps) * dev.spc;
    printf("partition %s\n", part.type != 0 ? "1 of a partition table" : "none (the volume fills the image)");
    if (part.type != 0) printf("type 0x%02x\n", part.type);
    printf("offset %llu\n", static_cast<unsigned long long>(offset));
    printf("size %llu\n", static_cast<unsigned long long>(uint64_t(part.sectors) * PF_SECTOR_SIZE));
    printf("format %s\n", dev.fsttype < 4 ? kFormats[dev.fsttype] : "unknown");
    printf("clusters %u of %llu bytes, %u free\n", dev.cls, static_cast<unsigned long long>(cluster), dev.ecl);
    printf("label %s\n", label.v_name[0] != 0 ? label.v_name : "(none)");
    printf("mtools mdir -i %s@@%llu ::/\n", image, static_cast<unsigned long long>(offset));
    return 0;
}

int list(const std::string& path) {
    std::string pattern = path == "A:\\" ? "A:\\*" : path + "\\*";
    PF_STAT st;
    if (path != "A:\\" && pf_fstat(path.c_str(), &st) != 0) return fail("ls", path.substr(2), errnum());
    if (path != "A:\\" && !(st.fstat & ATTR_DIR)) {
        printf("%c%c%c%c %12llu  %s\n", st.fstat & ATTR_RDONLY ? 'R' : '-', st.fstat & ATTR_HIDDEN ? 'H' : '-',
               st.fstat & ATTR_SYSTEM ? 'S' : '-', st.fstat & ATTR_ARCH ? 'A' : '-',
               static_cast<unsigned long long>(st.fstfz), path.substr(2).c_str());
        return 0;
    }
    PF_DTA dta;
    if (pf_fsfirst(pattern.c_str(), ATTR_ALL, &dta) != 0) {
        if (errnum() == PF_ERR_ENOENT) return 0;
        return fail("ls", path.substr(2), errnum());
    }
    do {
        if (dta.ent.is_dot || (dta.lfn[0] == '.' && (dta.lfn[1] == 0 || (dta.lfn[1] == '.' && dta.lfn[2] == 0))))
            continue;
        uint8_t a = dta.ent.attr;
        if (a & ATTR_DIR)
            printf("d%c%c%c %12s  %s\n", a & ATTR_RDONLY ? 'R' : '-', a & ATTR_HIDDEN ? 'H' : '-',
                   a & ATTR_SYSTEM ? 'S' : '-', "<DIR>", shown_name(dta));
        else
            printf("%c%c%c%c %12llu  %s\n", a & ATTR_RDONLY ? 'R' : '-', a & ATTR_HIDDEN ? 'H' : '-',
                   a & ATTR_SYSTEM ? 'S' : '-', a & ATTR_ARCH ? 'A' : '-',
                   static_cast<unsigned long long>(dta.ent.size), shown_name(dta));
    } while (pf_fsnext(&dta) == 0);
    if (errnum() != PF_ERR_ENOENT) return fail("ls", path.substr(2), errnum());
    return 0;
}

// A time stamp as FAT stores it (date: years from 1980, month, day; time: hours, minutes,
// two-second units), as text; "-" when the entry keeps none.
std::string stamp_text(uint16_t date, uint16_t time) {
    if (date == 0xFFFF || time == 0xFFFF) return "- -";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980u + (date >> 9), (date >> 5) & 0xFu, date & 0x1Fu,
                  time >> 11, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2u);
    return text;
}

// Every file below `path`, folder by folder in the card's order (depth first), each folder's
// files before its folders'.
int find(const std::string& path) {
    std::vector<std::string> folders{path};
    if (path != "A:\\") {
        PF_STAT st;
        if (pf_fstat(path.c_str(), &st) != 0) return fail("find", path.substr(2), errnum());
        if (!(st.fstat & ATTR_DIR)) {
            printf("%llu %s %s\n", static_cast<unsigned long long>(st.fstfz),
                   stamp_text(st.stamps.modify_date, st.stamps.modify_time).c_str(), path.substr(2).c_str());
            return 0;
        }
    }
    while (!folders.empty()) {
        const std::string folder = folders.front();
        folders.erase(folders.begin());
        const std::string prefix = folder == "A:\\" ? "A:\\" : folder + "\\";
        std::vector<std::string> inner;
        PF_DTA dta;
        if (pf_fsfirst((prefix + "*").c_str(), ATTR_ALL, &dta) != 0) {
            if (errnum() == PF_ERR_ENOENT) continue;
            return fail("find", folder.substr(2), errnum());
        }
        do {
            if (dta.ent.is_dot || (dta.lfn[0] == '.' && (dta.lfn[1] == 0 || (dta.lfn[1] == '.' && dta.lfn[2] == 0))))
                continue;
            if (dta.ent.attr & ATTR_VOLUME) continue;
            const std::string name = prefix + shown_name(dta);
            if (dta.ent.attr & ATTR_DIR) {
                inner.push_back(name);
            } else {
                printf("%llu %s %s\n", static_cast<unsigned long long>(dta.ent.size),
                       stamp_text(dta.ent.stamps.modify_date, dta.ent.stamps.modify_time).c_str(), name.substr(2).c_str());
            }
        } while (pf_fsnext(&dta) == 0);
        if (errnum() != PF_ERR_ENOENT) return fail("find", folder.substr(2), errnum());
        folders.insert(folders.begin(), inner.begin(), inner.end());
    }
    return 0;
}

// Copies a host file (or a pipe) into an open kit file through one buffer: a plain read and
// a write of the image a buffer at a time. 0, or 1 with the message of the failing side
// printed.
int copy_in(int fd, const char* host, PF_FILE* f, const std::string& card_path) {
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kPutBuffer]);
    for (;;) {
        size_t got = 0;
        while (got < kPutBuffer) {
            ssize_t n = read(fd, buf.get() + got, kPutBuffer - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fprintf(stderr, "cardimg put: %s: %s\n", host, strerror(errno));
                return 1;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        if (got && pf_fwrite(buf.get(), 1, uint32_t(got), f) != got) return fail("put", card_path, pf_ferror(f));
        if (got < kPutBuffer) return 0;
    }
}

// The windows of a regular host file, mapped in turn ahead of the put that writes them: a
// thread of their own maps the next ones (MAP_POPULATE: a fault for every few pages costs more
// than the copy saves) and takes down those written, so that the page-table work of both, a
// fifth of a put's time, runs beside the kit's copy on a second core instead of before and
// after it. At most kAhead windows wait mapped.
class Windows {
public:
    struct Window {
        const uint8_t* data = nullptr;  // nullptr: a mapping failed (error) or the file ended
        size_t length = 0;
        int error = 0;
    };

    Windows(int fd, uint64_t size) : fd_(fd), size_(size), mapper_([this] { map_all(); }) {}
    ~Windows() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        mapper_.join();
        for (const Window& w : ready_) unmap(w);
        for (const Window& w : written_) unmap(w);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // The next window of the file, in order; after the last one or a failure, one without data.
    Window next() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty(); });
        Window w = ready_.front();
        if (w.data) ready_.pop_front();
        changed_.notify_all();
        return w;
    }
    // Hands back a window written, to be taken down.
    void written(const Window& w) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            written_.push_back(w);
        }
        changed_.notify_all();
    }

private:
    static constexpr size_t kAhead = 2;

    static void unmap(const Window& w) {
        if (w.data) munmap(const_cast<uint8_t*>(w.data), w.length);
    }

    // Takes down the windows handed back; the lock is held on entry and on return.
    void unmap_written(std::unique_lock<std::mutex>& lock) {
        while (!written_.empty()) {
            std::vector<Window> done;
            done.swap(written_);
            lock.unlock();
            for (const Window& w : done) unmap(w);
            lock.lock();
        }
    }

    void map_all() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (uint64_t at = 0; at < size_ && !stop_;) {
            changed_.wait(lock, [this] { return stop_ || ready_.size() < kAhead || !written_.empty(); });
            unmap_written(lock);
            if (stop_) return;
            if (ready_.size() >= kAhead) continue;
            lock.unlock();
            Window w;
            w.length = size_t(std::min<uint64_t>(size_ - at, kPutWindow));
            void* map = mmap(nullptr, w.length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, off_t(at));
            if (map == MAP_FAILED) w.error = errno;
            else w.data = static_cast<const uint8_t*>(map);
            lock.lock();
            ready_.push_back(w);
            changed_.notify_all();
            if (!w.data) break;
            at += w.length;
        }
        if (ready_.empty() || ready_.back().data) ready_.push_back(Window{});  // the end
        changed_.notify_all();
        for (;;) {
            changed_.wait(lock, [this] { return stop_ || !written_.empty(); });
            unmap_written(lock);
            if (stop_) return;
        }
    }

    const int fd_;
    const uint64_t size_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Window> ready_;     // mapped, in the file's order, not yet taken
    std::vector<Window> written_;  // written, to be taken down
    bool stop_ = false;
    std::thread mapper_;  // last: starts once the rest is made
};

// Copies a regular host file of `size` bytes into an open kit file from windows of it mapped
// in turn (Windows): the kit writes the card from the host's page cache itself, one copy where
// a read makes two. *mapped stays false when the first window cannot be mapped, for the
// buffer's way. 0, or 1 with the message printed.
int copy_mapped(int fd, const char* host, uint64_t size, PF_FILE* f, const std::string& card_path, bool* mapped) {
    *mapped = size == 0;
    if (size == 0) return 0;
    Windows windows(fd, size);
    for (uint64_t at = 0; at < size;) {
        const Windows::Window w = windows.next();
        if (!w.data) {
            if (!*mapped) return 0;
            fprintf(stderr, "cardimg put: %s: %s\n", host, strerror(w.error));
            return 1;
        }
        *mapped = true;
        int rc = 0;
        for (size_t done = 0; done < w.length && rc == 0;) {
            const uint32_t n = uint32_t(std::min<size_t>(w.length - done, kPutPiece));
            if (pf_fwrite(w.data + done, 1, n, f) != n) rc = fail("put", card_path, pf_ferror(f));
            done += n;
        }
        windows.written(w);
        if (rc != 0) return rc;
        at += w.length;
    }
    *mapped = true;
    return 0;
}

// Whether a file of `size` bytes fits at `path`: the free clusters, with those of a file it
// would replace, must hold it, and a FAT file must stay below 4 GiB. 0, or 1 with the reason
// printed; nothing is written either way.
int put_fits(uint64_t size, const std::string& path) {
    PF_DEV_INF dev;
    if (pf_getdev('A', &dev) != 0) return fail("put", path.substr(2), errnum());
    if (dev.fsttype != PF_FMT_EXFAT && size > PF_FAT_FILE_SIZE_MAX) return fail("put", path.substr(2), PF_ERR_EFBIG);
    uint64_t cluster = uint64_t(dev.bps) * dev.spc;
    uint64_t free_bytes = uint64_t(dev.ecl) * cluster;
    PF_STAT old;
    if (pf_fstat(path.c_str(), &old) == 0 && !(old.fstat & ATTR_DIR))
        free_bytes += (old.fstfz + cluster - 1) / cluster * cluster;
    uint64_t need = (size + cluster - 1) / cluster * cluster;
    if (need <= free_bytes) return 0;
    fprintf(stderr, "cardimg put: %s: no space left on the volume: %llu bytes to write, %llu free (error %d)\n",
            path.substr(2).c_str(), static_cast<unsigned long long>(size),
            static_cast<unsigned long long>(free_bytes), PF_ERR_ENOSPC);
    return 1;
}

// A put checks first that a regular file fits; one that fails on the way (a pipe longer than
// the free space, a read or write error) removes what it wrote, so that a failed put leaves
// no partial file behind.
int put(const char* host, const std::string& path) {
    int fd = open(host, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "cardimg put: %s: %s\n", host, strerror(errno));
        return 1;
    }
    struct stat st;
    int rc = 0;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular) {
        rc = put_fits(uint64_t(st.st_size), path);
        if (rc == 0) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    PF_FILE* f = nullptr;
    if (rc == 0) {
        f = pf_fopen(path.c_str(), "w+");
        if (!f) rc = fail("put", path.substr(2), errnum());
    }
    if (f) {
        bool mapped = false;
        if (regular) rc = copy_mapped(fd, host, uint64_t(st.st_size), f, path.substr(2), &mapped);
        if (!mapped) rc = copy_in(fd, host, f, path.substr(2));
        if (pf_fclose(f) != 0 && rc == 0) rc = fail("put", path.substr(2), errnum());
        if (rc != 0 && pf_remove(path.c_str()) != 0)
            fprintf(stderr, "cardimg put: %s: the partial file could not be removed (error %d)\n",
                    path.substr(2).c_str(), errnum());
    }
    close(fd);
    return rc;
}

int get(const std::string& path, const char* host) {
    PF_FILE* f = pf_fopen(path.c_str(), "r");
    if (!f) return fail("get", path.substr(2), errnum());
    FILE* out = fopen(host, "wb");
    if (!out) {
        fprintf(stderr, "cardimg get: %s: %s\n", host, strerror(errno));
        pf_fclose(f);
        return 1;
    }
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kChunk]);
    int rc = 0;
    for (;;) {
        uint32_t n = pf_fread(buf.get(), 1, kChunk, f);
        if (n && fwrite(buf.get(), 1, n, out) != n) {
            fprintf(stderr, "cardimg get: %s: write error\n", host);
            rc = 1;
            break;
        }
        if (n < kChunk) {
            if (pf_ferror(f)) rc = fail("get", path.substr(2), pf_ferror(f));
            break;
        }
    }
    if (fclose(out) != 0 && rc == 0) {
        fprintf(stderr, "cardimg get: %s: %s\n", host, strerror(errno));
        rc = 1;
    }
    pf_fclose(f);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (tool::help_asked(argc, argv)) return tool::help(usage_text);
    if (argc < 3) return usage();
    std::string op = argv[1];
    bool read_only = op == "ls" || op == "get" || op == "info" || op == "find";
    if (!(((op == "ls" || op == "find") && (argc == 3 || argc == 4)) || (op == "put" && argc == 5) || (op == "get" && argc >= 5 && (argc - 3) % 2 == 0) ||
          ((op == "rm" || op == "mkdir") && argc == 4) || (op == "info" && argc == 3)))
        return usage();
    PF_MEDIA media;
    if (!pf_media_open_file(&media, argv[2], read_only)) {
        fprintf(stderr, "cardimg %s: %s: %s\n", op.c_str(), argv[2], strerror(errno));
        return 1;
    }
    std::unique_ptr<PF_HOST> host(new PF_HOST);
    PF_PORT port{};
    port.get_time = local_time;
    // One call, one command: a free count nobody asks for is not made.
    if (pf_host_start(host.get(), &port, PF_VOLCFG_DEFER_FREE_COUNT) != 0 || pf_host_attach(host.get(), 0, &media) != 0 ||
        pf_host_mount(host.get(), 0) != 0) {
        fprintf(stderr, "cardimg %s: %s: no FAT or exFAT volume found (error %d)\n", op.c_str(), argv[2],
                errnum());
        pf_media_close(&media);
        return 1;
    }
    int rc;
    if (op == "info") rc = info(argv[2], *host->drives[0].part);
    else if (op == "ls") rc = list(argc == 4 ? kit_path(argv[3]) : "A:\\");
    else if (op == "find") rc = find(argc == 4 ? kit_path(argv[3]) : "A:\\");
    else if (op == "put") rc = put(argv[3], kit_path(argv[4]));
    else if (op == "get") {
        // One mount for every file a caller copies out (a card's folder, file by file).
        rc = 0;
        for (int i = 3; i + 1 < argc; i += 2)
            if (get(kit_path(argv[i]), argv[i + 1]) != 0) rc = 1;
    }
    else if (op == "rm") {
        std::string p = kit_path(argv[3]);
        PF_STAT st;
        int32_t r = pf_fstat(p.c_str(), &st);
        if (r == 0) r = (st.fstat & ATTR_DIR) ? pf_rmdir(p.c_str()) : pf_remove(p.c_str());
        rc = r == 0 ? 0 : fail("rm", argv[3], errnum());
    } else {
        std::string p = kit_path(argv[3]);
        rc = pf_mkdir(p.c_str()) == 0 ? 0 : fail("mkdir", argv[3], errnum());
    }
    if (pf_host_unmount(host.get(), 0) != 0 && rc == 0) {
        fprintf(stderr, "cardimg %s: %s: could not write the volume back (error %d)\n", op.c_str(), argv[2],
                errnum());
        rc = 1;
    }
    pf_media_close(&media);
    return rc;
}
