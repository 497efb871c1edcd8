/*
 * Builds a complete exFAT image in memory from a description of its label, files and directories,
 * with no formatting tool and no driver. The constructor works out the layout, and build() then
 * reserves the system clusters, adds the entries in the order given and writes directories, boot
 * regions and bitmap last. Clusters come from a counter that only moves forward, and the map of
 * used clusters later becomes the allocation bitmap. Directory contents are gathered in buffers
 * and copied into the image once all entries are known, so a directory must be listed before
 * anything inside it.
 */
#include "platform/prfile/tests/exfat_fixture.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace pftest {

namespace {

void st16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void st32(uint8_t* p, uint32_t v) {
    st16(p, uint16_t(v));
    st16(p + 2, uint16_t(v >> 16));
}
void st64(uint8_t* p, uint64_t v) {
    st32(p, uint32_t(v));
    st32(p + 4, uint32_t(v >> 32));
}

// Takes well-formed UTF-8 of one to three bytes per character, that is up to U+FFFF, so each
// character becomes one unit. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        if (c < 0x80) {
            out += char16_t(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            out += char16_t((c & 0x1F) << 6 | (uint8_t(s[i + 1]) & 0x3F));
            i += 2;
        } else {
            out += char16_t((c & 0x0F) << 12 | (uint8_t(s[i + 1]) & 0x3F) << 6 |
                            (uint8_t(s[i + 2]) & 0x3F));
            i += 3;
        }
    }
    return out;
}

// Up-case table: identity except 'a'-'z', in the compressed form.
std::vector<uint8_t> upcase_table() {
    // 0xFFFF followed by a count stands for that many codes that map to themselves. 0x61 codes,
    // then 26 letters written out, then 0xFF85 codes add up to 0x10000, so the table covers every
    // unit in 30 words.
    std::vector<uint16_t> t = {0xFFFF, 0x61};
    for (uint16_t c = 'A'; c <= 'Z'; ++c) t.push_back(c);
    t.push_back(0xFFFF);
    t.push_back(uint16_t(0x10000 - 0x7B));
    std::vector<uint8_t> b(t.size() * 2);
    for (size_t i = 0; i < t.size(); ++i) st16(&b[i * 2], t[i]);
    return b;
}

// Must agree with the up-case table above, because the name hash is taken over the up-cased name.
uint16_t up(uint16_t c) { return c >= 'a' && c <= 'z' ? uint16_t(c - 32) : c; }

class Builder {
public:
    // The FAT starts at sector 32, behind the two boot regions of 12 sectors each. Its length is
    // taken from the whole volume, so it is never too short for the heap. With 4 MiB and 4 KiB
    // clusters: 8192 sectors, a FAT of 9, a heap at 48 (41 rounded up to a multiple of 8) and 1018
    // clusters.
    explicit Builder(const FxVolume& v) : v_(v) {
        spc_ = v.cluster / 512;
        total_ = uint32_t(v.bytes / 512);
        fat_off_ = 32;
        uint32_t est_clusters = total_ / spc_;
        fat_len_ = (est_clusters + 2) * 4 / 512 + 1;
        heap_ = (fat_off_ + fat_len_ + spc_ - 1) / spc_ * spc_;
        count_ = (total_ - heap_) / spc_;
        img_.assign(size_t(total_) * 512, 0);
        // Cluster numbers start at 2; the first two FAT entries are reserved.
        next_ = 2;
    }

    std::vector<uint8_t> build() {
        set_fat(0, 0xFFFFFFF8);
        set_fat(1, 0xFFFFFFFF);
        uint32_t bitmap_bytes = (count_ + 7) / 8;
        // Only the room for the bitmap is reserved here, one bit per cluster: 1018 clusters need
        // 128 bytes. Its bits are set at the very end, when all clusters have been handed out.
        uint32_t bitmap_c = alloc_run((bitmap_bytes + v_.cluster - 1) / v_.cluster, true);
        std::vector<uint8_t> upcase = upcase_table();
        uint32_t upcase_c = alloc_run(1, true);
        memcpy(cluster_ptr(upcase_c), upcase.data(), upcase.size());
        uint32_t root_c = alloc_run(1, true);
        Dir root{root_c, 1, true, {}};
        dirs_[""] = root;
        // System entries of the root.
        std::vector<uint8_t> sys;
        if (!v_.label.empty()) {
            uint8_t e[32] = {0x83, uint8_t(v_.label.size())};
            for (size_t i = 0; i < v_.label.size(); ++i) st16(e + 2 + i * 2, uint8_t(v_.label[i]));
            sys.insert(sys.end(), e, e + 32);
        }
        uint8_t bm[32] = {0x81};
        st32(bm + 20, bitmap_c);
        st64(bm + 24, bitmap_bytes);
        sys.insert(sys.end(), bm, bm + 32);
        uint8_t uc[32] = {0x82};
        uint32_t sum = 0;
        // Rotates the sum right by one bit and adds the next byte; the other checksums and the
        // name hash here work the same way.
        for (uint8_t b : upcase) sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + b;
        // Flipping one bit of the right sum gives a value that is sure not to match.
        st32(uc + 4, v_.bad_upcase_checksum ? sum ^ 1 : sum);
        st32(uc + 20, upcase_c);
        st64(uc + 24, upcase.size());
        sys.insert(sys.end(), uc, uc + 32);
        // Has to happen before the first add(), which appends to this buffer; files in the root
        // then follow the system entries.
        dirs_[""].entries = sys;
        for (const FxEntry& e : v_.entries) add(e);
        for (auto& [path, d] : dirs_) flush_dir(d);
        boot(0);
        boot(12);
        // Allocation bitmap.
        uint8_t* bmp = cluster_ptr(bitmap_c);
        // Cluster 10 is bit 0 of byte 1. Clusters skipped by a fragmented file are not in the map
        // and stay free.
        for (uint32_t c = 2; c < next_; ++c)
            if (used_[c]) bmp[(c - 2) / 8] = uint8_t(bmp[(c - 2) / 8] | 1 << ((c - 2) % 8));
        return img_;
    }

private:
    // The buffer may not grow past clusters times the cluster size; add() throws when it does.
    struct Dir {
        uint32_t first;
        uint32_t clusters;
        bool contiguous;
        std::vector<uint8_t> entries;
    };

    uint8_t* cluster_ptr(uint32_t c) {
        return img_.data() + (size_t(heap_) + size_t(c - 2) * spc_) * 512;
    }
    void set_fat(uint32_t c, uint32_t v) { st32(img_.data() + size_t(fat_off_) * 512 + c * 4, v); }

    // Hands out n clusters in a row, at least one, and throws before changing anything if they do
    // not fit; the last valid number is count_ + 1. With chain set, each cluster links to the next
    // and the last gets the end mark. Without it the FAT stays zero, which is right only for
    // entries flagged as having no FAT chain.
    uint32_t alloc_run(uint32_t n, bool chain) {
        if (n == 0) n = 1;
        if (next_ + n > count_ + 2) throw std::runtime_error("fixture volume too small");
        uint32_t first = next_;
        for (uint32_t i = 0; i < n; ++i) {
            used_[first + i] = true;
            if (chain) set_fat(first + i, i + 1 < n ? first + i + 1 : 0xFFFFFFFF);
        }
        next_ += n;
        return first;
    }

    void add(const FxEntry& e) {
        size_t slash = e.path.rfind('/');
        std::string parent = slash == std::string::npos ? "" : e.path.substr(0, slash);
        std::string name = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
        // Throws if the parent has not been added yet. The reference stays good when a new
        // directory is put into the map below, since std::map does not move its elements.
        Dir& pd = dirs_.at(parent);
        uint32_t first = 0;
        uint64_t size = 0;
        bool nofat = e.contiguous;
        if (e.dir) {
            first = alloc_run(e.dir_clusters, !e.contiguous);
            size = uint64_t(e.dir_clusters) * v_.cluster;
            dirs_[e.path] = Dir{first, e.dir_clusters, e.contiguous, {}};
        } else if (!e.data.empty()) {
            size = e.data.size();
            uint32_t n = uint32_t((size + v_.cluster - 1) / v_.cluster);
            // Takes clusters one at a time with a gap after each, for example 10, 12, 14, so the
            // file can only be followed through the FAT. For that reason the flag for a contiguous
            // file is dropped even if the entry asks for it.
            if (e.fragmented) {
                nofat = false;
                uint32_t prev = 0;
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t c = alloc_run(1, true);
                    // Replaces the end mark that alloc_run gave the previous cluster; the last
                    // cluster keeps its own.
                    if (prev) set_fat(prev, c);
                    else first = c;
                    prev = c;
                    size_t off = size_t(i) * v_.cluster;
                    memcpy(cluster_ptr(c), e.data.data() + off,
                           std::min<size_t>(v_.cluster, e.data.size() - off));
                    ++next_;   // leave a free cluster between
                }
            } else {
                first = alloc_run(n, !e.contiguous);
                memcpy(cluster_ptr(first), e.data.data(), e.data.size());
            }
        }
        std::u16string n16 = utf16(name);
        // A name entry holds 15 units: 15 characters need one entry, 16 need two.
        uint32_t names = uint32_t((n16.size() + 14) / 15);
        std::vector<uint8_t> set((2 + names) * 32, 0);
        set[0] = 0x85;
        set[1] = uint8_t(1 + names);
        st16(&set[4], uint16_t((e.dir ? 0x10 : 0x20) | e.attr));
        const uint32_t stamp = uint32_t(((2023 - 1980) << 9 | 6 << 5 | 1)) << 16 | (12 << 11 | 30 << 5);
        st32(&set[8], stamp);
        st32(&set[12], stamp);
        st32(&set[16], stamp);
        uint8_t* s = &set[32];
        s[0] = 0xC0;
        // Bit 0 says that clusters are allocated, bit 1 that they are contiguous and the FAT is
        // not to be read. An empty file has no first cluster and gets neither.
        s[1] = uint8_t((first ? 1 : 0) | (nofat && first ? 2 : 0));
        s[3] = uint8_t(n16.size());
        uint16_t hash = 0;
        for (char16_t c : n16) {
            uint16_t u = up(uint16_t(c));
            hash = uint16_t(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + (u & 0xFF));
            hash = uint16_t(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + (u >> 8));
        }
        st16(s + 4, hash);
        st64(s + 8, size);
        st32(s + 20, first);
        st64(s + 24, size);
        for (uint32_t i = 0; i < names; ++i) {
            uint8_t* ne = &set[64 + i * 32];
            ne[0] = 0xC1;
            for (uint32_t k = 0; k < 15 && i * 15 + k < n16.size(); ++k)
                st16(ne + 2 + k * 2, uint16_t(n16[i * 15 + k]));
        }
        uint16_t sum = 0;
        // Bytes 2 and 3 are left out because they hold the sum itself. It has to come after all
        // other fields of the set are filled in.
        for (size_t i = 0; i < set.size(); ++i)
            if (i != 2 && i != 3) sum = uint16_t(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + set[i]);
        st16(&set[2], sum);
        // A set does not cross the end of the parent's clusters.
        pd.entries.insert(pd.entries.end(), set.begin(), set.end());
        if (pd.entries.size() > size_t(pd.clusters) * v_.cluster)
            throw std::runtime_error("fixture directory too small: " + parent);
    }

    void flush_dir(const Dir& d) {
        for (size_t off = 0; off < d.entries.size(); off += v_.cluster) {
            // Directories are allocated in one run, chained or not, so the k-th cluster is always
            // first + k.
            uint32_t c = d.first + uint32_t(off / v_.cluster);
            memcpy(cluster_ptr(c), d.entries.data() + off,
                   std::min<size_t>(v_.cluster, d.entries.size() - off));
        }
    }

    // Writes one boot region of 12 sectors starting at sector `at`. Main and backup get the same
    // contents, so either can stand in for the other.
    void boot(uint32_t at) {
        uint8_t* b = img_.data() + size_t(at) * 512;
        b[0] = 0xEB;
        b[1] = 0x76;
        b[2] = 0x90;
        memcpy(b + 3, "EXFAT   ", 8);
        st64(b + 72, total_);
        st32(b + 80, fat_off_);
        st32(b + 84, fat_len_);
        st32(b + 88, heap_);
        st32(b + 92, count_);
        st32(b + 96, dirs_.at("").first);
        st32(b + 100, 0x1234ABCD);
        st16(b + 104, 0x0100);
        b[108] = 9;
        // The sector count per cluster is stored as a power of two: 8 sectors give 3. It has to be
        // a power of two, or the shift would stand for a larger cluster.
        uint32_t shift = 0;
        while ((1u << shift) < spc_) ++shift;
        b[109] = uint8_t(shift);
        b[110] = 1;
        b[111] = 0x80;
        b[112] = 0;
        b[510] = 0x55;
        b[511] = 0xAA;
        for (int s = 1; s <= 8; ++s) {
            b[s * 512 + 510] = 0x55;
            b[s * 512 + 511] = 0xAA;
        }
        uint32_t sum = 0;
        for (uint32_t i = 0; i < 11 * 512; ++i) {
            // The volume flags (106, 107) and the percentage in use (112) change while a volume is
            // in use, so exFAT leaves them out of the checksum.
            if (i == 106 || i == 107 || i == 112) continue;
            sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + b[i];
        }
        // Sector 11 is filled with 128 copies of the sum.
        for (int i = 0; i < 512; i += 4) st32(b + 11 * 512 + i, sum);
    }

    // Only a reference, so the description has to outlive the builder.
    const FxVolume& v_;
    uint32_t spc_, total_, fat_off_, fat_len_, heap_, count_, next_;
    std::vector<uint8_t> img_;
    std::map<uint32_t, bool> used_;
    std::map<std::string, Dir> dirs_;
};

}  // namespace

std::vector<uint8_t> exfat_image(const FxVolume& v) { return Builder(v).build(); }

}  // namespace pftest
