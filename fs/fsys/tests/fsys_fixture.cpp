#include "fs/fsys/tests/fsys_fixture.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "fs/fsys/fsys_dep.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace fsystest {

int run(const std::string& cmd, std::string* output) {
    std::string full = cmd + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    size_t n;
    std::string text;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int status = pclose(p);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tool's presence does not change while the program runs: asked once (a card case asks
// for four tools, each a shell of its own).
bool tool_available(const char* name) {
    static std::map<std::string, bool> known;
    auto found = known.find(name);
    if (found == known.end())
        found = known.emplace(name, run(std::string("command -v ") + name + " >/dev/null") == 0).first;
    return found->second;
}

void machine(const std::string& name) {
    testkit::fresh_machine(name);
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
}

std::string media(const std::string& name) { return sys::host_path("/media/" + name, true); }

std::string blank_image(const std::string& name, uint64_t sectors) {
    std::string path = media(name);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t(sectors * 512)) != 0) ADD_FAILURE() << "cannot make " << path;
    if (fd >= 0) ::close(fd);
    return path;
}

namespace {

constexpr size_t kImageBlock = 4096;

// A formatted image as its blocks that hold more than zeros, by their byte position.
using ImageBlocks = std::map<uint64_t, std::vector<uint8_t>>;

ImageBlocks nonzero_blocks(const std::string& path) {
    ImageBlocks blocks;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return blocks;
    // Only the extents the file holds (a card of gigabytes is mostly a hole), a mebibyte a read.
    static const std::vector<uint8_t> zeros(kImageBlock, 0);
    std::vector<uint8_t> chunk(256 * kImageBlock);
    for (off_t data = ::lseek(fd, 0, SEEK_DATA); data >= 0; data = ::lseek(fd, data, SEEK_DATA)) {
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole <= data) break;
        for (uint64_t pos = uint64_t(data) / kImageBlock * kImageBlock; pos < uint64_t(hole);) {
            const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(pos));
            if (got <= 0) break;
            for (size_t at = 0; at < size_t(got); at += kImageBlock) {
                const size_t n = std::min(kImageBlock, size_t(got) - at);
                if (std::memcmp(chunk.data() + at, zeros.data(), n) != 0)
                    blocks.emplace(pos + at, std::vector<uint8_t>(chunk.begin() + ptrdiff_t(at), chunk.begin() + ptrdiff_t(at + n)));
            }
            pos += uint64_t(got);
        }
        data = hole;
    }
    ::close(fd);
    return blocks;
}

// A volume ID as mkfs.fat makes one (the time of day's seconds and microseconds), never the
// one given before: each card a case makes is another card.
uint32_t fresh_volume_id() {
    static uint32_t last = 0;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    uint32_t id = static_cast<uint32_t>((static_cast<uint64_t>(now.tv_sec) << 20) | static_cast<uint64_t>(now.tv_usec));
    if (id == last) ++id;
    last = id;
    return id;
}

// The volume ID of the boot sector (and of its backup on FAT32) in `blocks`.
void set_volume_id(ImageBlocks* blocks, uint32_t id) {
    auto boot = blocks->find(0);
    if (boot == blocks->end() || boot->second.size() < 512) return;
    std::vector<uint8_t>& b = boot->second;
    const bool fat32 = std::memcmp(&b[82], "FAT32   ", 8) == 0;
    const size_t at = fat32 ? 67 : 39;
    std::memcpy(&b[at], &id, 4);
    if (!fat32) return;
    const uint16_t backup = static_cast<uint16_t>(b[50] | b[51] << 8);
    const uint16_t sector = static_cast<uint16_t>(b[11] | b[12] << 8);
    if (backup == 0 || backup == 0xFFFF || sector == 0) return;
    const uint64_t pos = uint64_t(backup) * sector + at;
    auto copy = blocks->find(pos / kImageBlock * kImageBlock);
    if (copy != blocks->end() && copy->second.size() >= pos % kImageBlock + 4)
        std::memcpy(&copy->second[pos % kImageBlock], &id, 4);
}

}  // namespace

// mkfs.fat makes the same image from the same options but for its volume ID: the first image
// of each kind is made by it, the later ones written from its blocks with an ID of their own
// (a card case made a card of its own with mkfs.fat's shell and process every time).
std::string fat_image(const std::string& name, int fat, uint64_t mib, const std::string& extra) {
    static std::map<std::string, ImageBlocks> made;
    const std::string key = std::to_string(fat) + " " + std::to_string(mib) + " " + extra;
    std::string path = blank_image(name, mib * 2048);
    auto found = made.find(key);
    if (found == made.end()) {
        std::string out;
        int rc = run("mkfs.fat -F " + std::to_string(fat) + " " + extra + " " + path, &out);
        if (rc != 0) {
            ADD_FAILURE() << out;
            return path;
        }
        // Options that name the ID themselves make the same image every time.
        if (extra.find("-i") == std::string::npos) made.emplace(key, nonzero_blocks(path));
        return path;
    }
    ImageBlocks blocks = found->second;
    set_volume_id(&blocks, fresh_volume_id());
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        ADD_FAILURE() << "cannot write " << path;
        return path;
    }
    for (const auto& [pos, bytes] : blocks) {
        if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(pos)) != static_cast<ssize_t>(bytes.size())) {
            ADD_FAILURE() << "cannot write " << path;
            break;
        }
    }
    ::close(fd);
    return path;
}

std::string exfat_image(const std::string& name, uint64_t mib) {
    std::string path = blank_image(name, mib * 2048);
    std::string out;
    int rc = run("mkfs.exfat " + path, &out);
    if (rc != 0) ADD_FAILURE() << out;
    return path;
}

void insert(sim::CardKind kind, const std::string& name, const sim::CardProfile* profile) {
    std::string e = profile ? sim::cardslot_insert(kind, name, *profile) : sim::cardslot_insert(kind, name);
    ASSERT_EQ(e, "");
    const char* node = kind == sim::CardKind::Vx ? "/dev/vx-char" : "/dev/mmca-char";
    int fd = posix::open(node, O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t rec[72] = {};
    ASSERT_EQ(posix::ioctl(fd, kind == sim::CardKind::Vx ? sim::kVxMount : sim::kSdMount, rec), 0);
    int32_t status;
    std::memcpy(&status, rec, 4);
    ASSERT_EQ(status, 0);
    posix::close(fd);
}

// Fsys has no end of its own: each machine's end puts its status back to that of a power-on,
// so that every machine of a test program that holds this kit starts it afresh (the next init
// clears the drives and handles), whoever starts it. Media detection's worker and observer
// ended with the machine: the next machine's start makes its own; the media-mount log lay in
// the machine's memory: the next init lays it out in the next machine's; the command thread
// of the adjustment tool went with the machine: the next init makes it and its queues anew;
// the direct-transfer areas named the machine's memory: the next machine stores its own.
[[maybe_unused]] const bool s_fsys_reset_registered = [] {
    testkit::at_machine_end([] {
        g_fsysStatus = 0;
        fsysDep_ErrLogTerm();
        fsys_AdjCmdEnd();
        fsys_AreasEnd();
    });
    testkit::at_machine_end(MediaMount_End);
    return true;
}();

void init_fsys() {
    if (g_fsysStatus & 1) return;  // started already on the case's own machine
    ASSERT_EQ(Fsys_Init(), 0);
}

char mount(const char* device, uint32_t value) {
    char letter = 0;
    int32_t r = Fsys_Mount(device, value, &letter, nullptr);
    EXPECT_EQ(r, 0) << std::hex << r;
    return letter;
}

char mount_card(const std::string& machineName, std::string* image, const std::function<void()>& fill) {
    using ::testing::Test;
    if (!machineName.empty()) machine(machineName);
    if (Test::HasFatalFailure()) return 0;
    *image = fat_image("vx.img", 32, 40);
    if (fill) fill();
    if (Test::HasFatalFailure()) return 0;
    insert(sim::CardKind::Vx, "vx.img");
    init_fsys();
    if (Test::HasFatalFailure()) return 0;
    return mount("/dev/vx");
}

std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = uint8_t(x >> 16);
    }
    return v;
}

int32_t write_file(const std::string& path, const std::vector<uint8_t>& data) {
    FsysFileHandle h = 0;
    int32_t r = Fsys_Open(path.c_str(), &h, FSYS_OPEN_WRITE | FSYS_OPEN_DISP(3));
    if (r != 0) return r;
    int32_t w = Fsys_Write(h, data.data(), int32_t(data.size()));
    int32_t c = Fsys_Close(h);
    if (w < 0) return w;
    if (w != int32_t(data.size())) return -1;
    return c;
}

std::vector<uint8_t> read_file(const std::string& path) {
    FsysFileHandle h = 0;
    std::vector<uint8_t> out;
    if (Fsys_Open(path.c_str(), &h, FSYS_OPEN_READ) != 0) return out;
    uint8_t buf[4096];
    int32_t n;
    while ((n = Fsys_Read(h, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    Fsys_Close(h);
    return out;
}

std::vector<uint8_t> host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> out(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()));
    return out;
}

int fsck(const std::string& image, bool exfat, std::string* out) {
    return run(std::string(exfat ? "fsck.exfat -n " : "fsck.fat -n ") + image, out);
}

bool only_lost_clusters(int status, const std::string& out) {
    if (status == 0) return true;
    for (const char* bad : {"share", "cross", "starts with free cluster", "contains a free cluster", "Bad", "bad", "invalid"})
        if (out.find(bad) != std::string::npos) return false;
    return status == 1;
}

void eject(sim::CardKind kind) {
    int fd = posix::open(kind == sim::CardKind::Vx ? "/dev/vx-char" : "/dev/mmca-char", O_RDWR);
    ASSERT_GE(fd, 0);
    int32_t result = 0;
    posix::ioctl(fd, kind == sim::CardKind::Vx ? sim::kVxUnmount : sim::kSdUnmount, &result);
    posix::close(fd);
    sim::cardslot_clear_faults(kind);
    sim::cardslot_remove(kind);
}

std::string mtools(const std::string& image, uint64_t offset) {
    std::string conf = image + ".mtoolsrc";
    std::ofstream(conf) << "drive x: file=\"" << image << "\" offset=" << offset << " mformat_only\nmtools_skip_check=1\n";
    return "MTOOLSRC=" + conf + " ";
}

std::vector<std::vector<uint8_t>> area_records(int32_t area) {
    std::vector<std::vector<uint8_t>> out;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (MediaMountLog_GetAreaInfo(area, nullptr, &data, &size) != 0) return out;
    const uint8_t* h = data - 16;
    uint32_t rs = uint32_t(h[8] << 8 | h[9]);
    uint32_t head = uint32_t(h[10] << 8 | h[11]), tail = uint32_t(h[12] << 8 | h[13]);
    auto zero = [](const uint8_t* p, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] != 0) return false;
        return true;
    };
    if (rs & 0x8000) {
        // Fixed slots: the records lie from head to tail (the writer wraps before a slot
        // that would not fit); every slot there holds a record (sequence not 0) or a marker
        // (sequence 0, the byte 0x80), every slot outside is still zero. A zero-filled slot
        // inside, or a written one outside, is a fault of the writer.
        uint32_t slot = (rs & 0x3FFF) + 2;
        uint32_t slots = size / slot;
        if (slots == 0 || head % slot != 0 || tail % slot != 0) {
            ADD_FAILURE() << "area " << area << ": head " << head << " or tail " << tail << " off the slots";
            return out;
        }
        std::vector<bool> inside(slots, false);
        bool any = !zero(data, slots * slot);
        for (uint32_t i = head / slot, n = 0; n < slots && any; ++n) {
            if (i == tail / slot && (n > 0 || head != tail || zero(data + i * slot, slot))) break;
            inside[i] = true;
            i = (i + 1) % slots;
        }
        for (uint32_t i = head / slot, n = 0; n < slots; ++n, i = (i + 1) % slots) {
            const uint8_t* p = data + i * slot;
            if (!inside[i]) {
                EXPECT_TRUE(zero(p, slot)) << "area " << area << ": slot " << i << " written outside head..tail";
                continue;
            }
            uint16_t seq = uint16_t(p[0] << 8 | p[1]);
            if (seq == 0) {
                EXPECT_TRUE(p[2] == 0x80 && zero(p + 3, slot - 3))
                    << "area " << area << ": slot " << i << " inside head..tail holds no record";
                continue;
            }
            out.push_back(std::vector<uint8_t>(p + 2, p + slot));
        }
    } else if (rs & 0x4000) {
        uint32_t pos = head % size, end = tail % size;
        for (int guard = 0; pos != end && guard < 4096; ++guard) {
            uint32_t len = data[pos];
            if (len < 2) {
                ADD_FAILURE() << "area " << area << ": a record of length " << len << " at " << pos;
                break;
            }
            uint16_t seq = uint16_t(data[(pos + 1) % size] << 8 | data[(pos + 2) % size]);
            std::vector<uint8_t> rec;
            for (uint32_t i = 0; i < len - 2; ++i) rec.push_back(data[(pos + 3 + i) % size]);
            if (seq != 0) {
                out.push_back(rec);
            } else {
                EXPECT_TRUE(rec == std::vector<uint8_t>{0x80}) << "area " << area << ": a record of sequence 0 at " << pos;
            }
            pos = (pos + len + 1) % size;
        }
    }
    return out;
}

std::vector<Mirror> mirror_records() {
    std::vector<Mirror> out;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_fs")) {
        if (r.bytes.size() != 24) continue;
        uint16_t seq = uint16_t(r.bytes[3] << 8 | r.bytes[4]);
        if (seq == 0) continue;
        uint32_t len = r.bytes[2] >= 2 ? r.bytes[2] - 2u : 0u;
        out.push_back({uint16_t(r.bytes[0] << 8 | r.bytes[1]),
                       std::vector<uint8_t>(r.bytes.begin() + 5, r.bytes.begin() + 5 + std::min<uint32_t>(len, 19))});
    }
    return out;
}

std::string capture(void (*fn)(void*), void* arg) {
    std::fflush(stdout);
    std::string pattern_name = testkit::root() + "/capture-XXXXXX";
    std::vector<char> name(pattern_name.begin(), pattern_name.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    int saved = dup(1);
    dup2(fd, 1);
    fn(arg);
    std::fflush(stdout);
    dup2(saved, 1);
    ::close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    ::close(fd);
    ::unlink(name.data());
    return text;
}

}  // namespace fsystest
