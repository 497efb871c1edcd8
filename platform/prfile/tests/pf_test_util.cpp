/*
 * Builds disk images with external formatters, drives mtools and the checkers through a shell, and
 * wraps the kit so that a test can mount an image and move whole files in and out. A test usually
 * makes an image in its scratch folder, mounts it with Kit, works through the kit's calls,
 * unmounts, and hands the image to fsck. Scratch folders sit under one root per process, which a
 * static object deletes at exit. The kit_ helpers and chain_of work on whatever is mounted as
 * drive 'A', so they need a Kit that is mounted at the time.
 */
#include "platform/prfile/tests/pf_test_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace pftest {

int run(const std::string& cmd, std::string* output) {
    std::string full = cmd + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string out;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // The output has been read to its end by now, so the command cannot be stuck on a full pipe
    // while pclose waits for it. A command ended by a signal has no exit status and gives -1.
    int st = pclose(p);
    if (output) *output = out;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

bool tool_available(const char* name) {
    // The sbin folders are tried too, as they may be absent from an ordinary user's PATH; sbin()
    // below looks in the same places.
    std::string cmd = std::string("command -v ") + name + " >/dev/null || test -x /usr/sbin/" + name +
                      " || test -x /sbin/" + name;
    return run(cmd) == 0;
}

namespace {

std::string scratch_root() {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/prfile-tests-" + std::to_string(getpid());
}

// Removes this process's images at exit.
struct ScratchCleanup {
    // The root is worked out again from TMPDIR and the process id, so TMPDIR must not change
    // during a run or another folder would be deleted.
    ~ScratchCleanup() { run("rm -rf '" + scratch_root() + "'"); }
} s_cleanup;

}  // namespace

std::string scratch_dir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "pf";
    // Parameterised tests have slashes in their names, which would make nested folders:
    // "Types/PowerCut" becomes "Types_PowerCut". Repeated calls within one test answer the same
    // folder and keep its files.
    for (char& c : name)
        if (c == '/') c = '_';
    std::string dir = scratch_root() + "/" + name;
    run("mkdir -p '" + dir + "'");
    return dir;
}

std::string blank_image(const std::string& name, uint64_t mib) {
    std::string path = scratch_dir() + "/" + name;
    // The old file is removed first because truncate alone would keep its bytes, and a formatter
    // need not overwrite them all.
    run("rm -f '" + path + "' && truncate -s " + std::to_string(mib) + "M '" + path + "'");
    return path;
}

static std::string sbin(const char* tool) {
    std::string p = std::string("/usr/sbin/") + tool;
    if (access(p.c_str(), X_OK) == 0) return p;
    p = std::string("/sbin/") + tool;
    if (access(p.c_str(), X_OK) == 0) return p;
    return tool;
}

std::string make_fat(const std::string& name, int fat, uint64_t mib, int spc,
                     const std::string& extra) {
    std::string img = blank_image(name, mib);
    std::string cmd = sbin("mkfs.fat") + " -F " + std::to_string(fat) + " -n CAMTEST -i 12345678 ";
    if (spc) cmd += "-s " + std::to_string(spc) + " ";
    cmd += extra + " '" + img + "'";
    std::string out;
    if (run(cmd, &out) != 0) {
        // ASSERT macros work only in functions returning void, so the failure is recorded here and
        // callers test for the empty string.
        ADD_FAILURE() << cmd << "\n" << out;
        return "";
    }
    return img;
}

std::string make_exfat(const std::string& name, uint64_t mib, const std::string& cluster,
                       const std::string& extra) {
    std::string img = blank_image(name, mib);
    std::string cmd = sbin("mkfs.exfat") + " ";
    if (!cluster.empty()) cmd += "-c " + cluster + " ";
    cmd += extra + " '" + img + "'";
    std::string out;
    if (run(cmd, &out) != 0) {
        ADD_FAILURE() << cmd << "\n" << out;
        return "";
    }
    return img;
}

std::string wrap_mbr(const std::string& fs_image, uint32_t start, uint8_t type) {
    std::vector<uint8_t> fs = read_host_file(fs_image);
    std::string out = fs_image + ".mbr";
    // The start must be at least 1, or the table written below would land on the file system's own
    // first sector. A start of 2048 puts the image at byte 1,048,576.
    std::vector<uint8_t> disk(size_t(start) * 512 + fs.size(), 0);
    std::copy(fs.begin(), fs.end(), disk.begin() + size_t(start) * 512);
    // First of the four partition entries: type at byte 4, first sector at 8, sector count at 12,
    // both little-endian. A start of 2048 is stored as 00 08 00 00.
    uint8_t* e = disk.data() + 446;
    uint32_t count = uint32_t(fs.size() / 512);
    e[0] = 0x00;
    e[4] = type;
    for (int i = 0; i < 4; ++i) {
        e[8 + i] = uint8_t(start >> (8 * i));
        e[12 + i] = uint8_t(count >> (8 * i));
    }
    disk[510] = 0x55;
    disk[511] = 0xAA;
    write_host_file(out, disk);
    return out;
}

std::string mtools(const std::string& image, uint64_t offset, bool utf8_names) {
    // The settings file is named after the image, so a later call for the same image replaces what
    // an earlier prefix refers to. It is closed on return, before the caller can run a command
    // with it.
    std::string rc = image + ".mtoolsrc";
    std::ofstream f(rc);
    f << "mtools_skip_check=1\n";
    if (utf8_names) f << "default_codepage=850\n";
    f << "drive x: file=\"" << image << "\"";
    if (offset) f << " offset=" << offset;
    f << "\n";
    return std::string(utf8_names ? "LC_ALL=C.UTF-8 " : "") + "MTOOLSRC='" + rc + "' ";
}

int fsck(const std::string& image, bool exfat, std::string* out) {
    std::string cmd = exfat ? sbin("fsck.exfat") + " -n '" + image + "'"
                            : sbin("fsck.fat") + " -n '" + image + "'";
    return run(cmd, out);
}

std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    // Xorshift never leaves a state of zero; the + 1 makes seed 0 start at 1, whose first byte is
    // then 0x21. Equal seeds give equal bytes, so a test can rebuild the expected contents instead
    // of keeping them.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v[i] = uint8_t(x);
    }
    return v;
}

void write_host_file(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

std::vector<uint8_t> read_host_file(const std::string& path) {
    // Opening at the end makes tellg the file's size. A missing file and an empty one both answer
    // an empty vector.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return {};
    std::vector<uint8_t> data(size_t(f.tellg()));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    data.resize(size_t(f.gcount()));
    return data;
}

Kit::Kit() : host_(new PF_HOST) {}

Kit::~Kit() {
    // Unmounting comes before the medium is closed under it. The flag follows Kit's own calls
    // only, so it is still set after a test has called pf_unmount itself.
    if (mounted_) unmount();
    pf_media_close(&media_);
}

bool Kit::mount(const std::string& image, uint32_t volume_config, const PF_PORT* port) {
    pf_media_close(&media_);
    if (!pf_media_open_file(&media_, image.c_str(), false)) return false;
    // The public settings are copied here, so changing them after a mount has no effect until the
    // next one; remount() does not copy them.
    media_.punch_zeros = punch_zeros ? 1 : 0;
    media_.block_size = block_size;
    media_.block_start = block_start;
    if (pf_host_start(host_.get(), port, volume_config) != 0) return false;
    if (pf_host_attach(host_.get(), 0, &media_) != 0) return false;
    mounted_ = pf_host_mount(host_.get(), 0) == 0;
    return mounted_;
}

bool Kit::mount_ram(uint8_t* ram, uint64_t ram_bytes, uint64_t size, uint32_t volume_config,
                    const PF_PORT* port) {
    // The kit writes straight into the caller's buffer, which must outlive the mount; tests read
    // it afterwards as the card's contents.
    pf_media_open_partial_ram(&media_, ram, ram_bytes, size);
    media_.block_size = block_size;
    media_.block_start = block_start;
    if (pf_host_start(host_.get(), port, volume_config) != 0) return false;
    if (pf_host_attach(host_.get(), 0, &media_) != 0) return false;
    mounted_ = pf_host_mount(host_.get(), 0) == 0;
    return mounted_;
}

int32_t Kit::unmount() {
    if (!mounted_) return 0;
    // Cleared before the call, so the destructor does not repeat an unmount that failed.
    mounted_ = false;
    return pf_host_unmount(host_.get(), 0);
}

bool Kit::remount() {
    if (mounted_) unmount();
    // The host is neither started nor attached again, so an earlier mount must have got that far.
    mounted_ = pf_host_mount(host_.get(), 0) == 0;
    return mounted_;
}

std::vector<uint8_t> kit_read(const std::string& path) {
    std::vector<uint8_t> out;
    PF_FILE* f = pf_fopen(path.c_str(), "r");
    EXPECT_NE(f, nullptr) << path << " errnum " << errnum();
    if (!f) return out;
    PF_STAT st;
    EXPECT_EQ(pf2_fpstat(f, &st), 0);
    out.resize(size_t(st.fstfz));
    if (!out.empty()) {
        EXPECT_EQ(pf_fread(out.data(), 1, uint32_t(out.size()), f), out.size());
    }
    EXPECT_EQ(pf_fclose(f), 0);
    return out;
}

void kit_write(const std::string& path, const std::vector<uint8_t>& data, const char* mode) {
    PF_FILE* f = pf_fopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr) << path << " errnum " << errnum();
    if (!data.empty()) {
        EXPECT_EQ(pf_fwrite(data.data(), 1, uint32_t(data.size()), f), data.size()) << errnum();
    }
    EXPECT_EQ(pf_fclose(f), 0);
}

// exFAT is given one FAT whatever the volume says, so patch_fat changes only the first.
Geometry geometry(const PF_VOLUME* v) {
    return {v->fs_type, v->fat_start, v->fat_size, v->fs_type == PF_FMT_EXFAT ? 1 : v->num_fats,
            v->root_cluster};
}

void patch_fat(std::vector<uint8_t>& ram, const Geometry& g, uint32_t cluster, uint32_t value) {
    for (uint32_t k = 0; k < g.num_fats; ++k) {
        // With fat_start 1 and fat_size 9, the second copy begins at sector 10, byte 5120, and the
        // FAT16 entry of cluster 5 is at bytes 5130 and 5131. Neither the cluster nor the buffer's
        // length is checked, so the caller must keep both in range.
        uint8_t* p = ram.data() + (size_t(g.fat_start) + size_t(k) * g.fat_size) * 512;
        if (g.fs_type == PF_FMT_FAT16) {
            p += size_t(cluster) * 2;
            p[0] = uint8_t(value);
            p[1] = uint8_t(value >> 8);
        } else {
            p += size_t(cluster) * 4;
            for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
        }
    }
}

uint32_t end_of_chain(const Geometry& g) {
    return g.fs_type == PF_FMT_FAT16 ? 0xFFFF : g.fs_type == PF_FMT_FAT32 ? 0x0FFFFFFF : 0xFFFFFFFF;
}

std::vector<uint32_t> chain_of(uint32_t first) {
    std::vector<uint32_t> chain;
    for (uint32_t c = first; c != PF_CLUSTER_EOC;) {
        chain.push_back(c);
        EXPECT_EQ(pf_next_cluster(pf_volume('A'), c, &c), 0);
        // Ends the walk on a chain that loops, which would otherwise never reach the end mark.
        if (chain.size() > 1000) break;
    }
    return chain;
}

uint32_t first_cluster(const char* path) {
    PF_DTA dta;
    EXPECT_EQ(pf_fsfirst(path, ATTR_ALL, &dta), 0) << path;
    return dta.ent.first_cluster;
}

}  // namespace pftest
