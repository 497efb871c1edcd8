// The wireless SD card's controller: it finds its control files on the FAT volume of its
// own image and answers each request written into them.
#include "sim/cardslot/wireless.h"

#include <unistd.h>

#include <cstring>
#include <mutex>

#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace sim {

namespace {

constexpr uint32_t kSectorBytes = 512;
// Every control file is handled at this one length: chain() refuses a file with fewer bytes in its
// clusters, and requests and answers are read and written whole.
constexpr uint32_t kControlBytes = 16384;

// An answer held back until the first sector of "RSPC" has been read often enough. It keeps the
// finished bytes, so controls changed in the meantime don't alter it.
struct Pending {
    bool armed = false;
    uint32_t sequence = 0;
    uint32_t reads_left = 0;
    std::vector<uint8_t> answer;
};

// The state behind all the functions below; `lock` guards every field. `written` has one place for
// each possible parameter byte, and -1 keeps "never written" apart from a written 0.
struct Card {
    sys::Mutex lock;
    WirelessCardControls controls;
    std::vector<WirelessRequest> requests;
    int32_t written[256];
    uint64_t writes = 0;
    Pending pending;
    Card() { std::fill(std::begin(written), std::end(written), -1); }
};

Card& card() {
    static Card c;
    return c;
}

// A short read counts as a failure, so callers never see a half-filled buffer.
bool read_at(int fd, uint64_t at, void* buffer, size_t length) {
    return ::pread(fd, buffer, length, off_t(at)) == ssize_t(length);
}

// A control file: the image byte offset of each of its clusters.
struct ControlFile {
    std::vector<uint64_t> clusters;
    bool found() const { return !clusters.empty(); }
};

// Where the card's control files lie on its volume (a FAT12, FAT16 or FAT32 volume at the
// image's start or behind the first entry of a master boot record).
class Volume {
public:
    // Must succeed before any other member is used, because it sets the geometry they all compute
    // with. `base_` is in bytes of the image, while the *_start_ fields count sectors from the
    // volume's start.
    bool parse(int fd) {
        fd_ = fd;
        uint8_t b[kSectorBytes];
        if (!read_at(fd, 0, b, sizeof b)) return false;
        base_ = 0;
        if (!boot_sector(b)) {
            if (b[510] != 0x55 || b[511] != 0xAA) return false;
            // The first partition entry lies at byte 446 and holds its start sector at offset 8: a
            // start of 2048 gives base 1048576. A start of 0 is refused, as it would name the boot
            // record itself.
            base_ = uint64_t(ByteOrder_ReadLE32(b + 446 + 8)) * kSectorBytes;
            if (base_ == 0 || !read_at(fd, base_, b, sizeof b) || !boot_sector(b)) return false;
        }
        spc_ = b[13];
        uint32_t reserved = ByteOrder_ReadLE16(b + 14), fats = b[16], root_entries = ByteOrder_ReadLE16(b + 17);
        // A 16-bit field of 0 means that the 32-bit field further on holds the number; the FAT
        // size below follows the same rule.
        uint32_t total = ByteOrder_ReadLE16(b + 19) != 0 ? ByteOrder_ReadLE16(b + 19) : ByteOrder_ReadLE32(b + 32);
        fat_sectors_ = ByteOrder_ReadLE16(b + 22) != 0 ? ByteOrder_ReadLE16(b + 22) : ByteOrder_ReadLE32(b + 36);
        fat_start_ = reserved;
        root_start_ = reserved + fats * fat_sectors_;
        // Entries of 32 bytes, rounded up to whole sectors: 512 entries take 32 sectors. FAT32 has
        // 0 entries here, so its data area starts right behind the FATs.
        root_sectors_ = (root_entries * 32 + kSectorBytes - 1) / kSectorBytes;
        data_start_ = root_start_ + root_sectors_;
        // Checked before the subtraction below, which is unsigned and would wrap to a huge cluster
        // count.
        if (total <= data_start_ || spc_ == 0) return false;
        cluster_count_ = (total - data_start_) / spc_;
        // The number of clusters alone decides the FAT type: 4084 is still FAT12, 4085 is FAT16.
        bits_ = cluster_count_ < 4085 ? 12 : cluster_count_ < 65525 ? 16 : 32;
        // Cluster 0 makes lookup() read the fixed root region instead of following a chain.
        root_cluster_ = bits_ == 32 ? ByteOrder_ReadLE32(b + 44) : 0;
        return true;
    }

    // The control files in "EyeFi" below the root; false when the folder is not there.
    bool find(ControlFile files[4]) {
        // Names are compared as a directory stores them: 8 + 3 characters, upper case, padded with
        // spaces. A missing file leaves its cluster list empty and the result still true, so
        // callers must ask found() for each file they need.
        uint8_t entry[32];
        if (!lookup(root_cluster_, "EYEFI      ", true, entry)) return false;
        uint32_t folder = first_cluster(entry);
        static const char* const kNames[4] = {"REQM       ", "REQC       ", "RSPM       ", "RSPC       "};
        for (int i = 0; i < 4; ++i) {
            files[i].clusters.clear();
            if (lookup(folder, kNames[i], false, entry)) chain(first_cluster(entry), &files[i]);
        }
        return true;
    }

    uint32_t cluster_bytes() const { return spc_ * kSectorBytes; }

private:
    // A master boot record ends in 55 AA too, so the jump opcode and the geometry fields must also
    // fit. The AND keeps powers of two only: 8 & 7 is 0, but 6 & 5 is 4 and is refused.
    static bool boot_sector(const uint8_t* b) {
        return b[510] == 0x55 && b[511] == 0xAA && (b[0] == 0xEB || b[0] == 0xE9) && ByteOrder_ReadLE16(b + 11) == kSectorBytes &&
               b[13] != 0 && (b[13] & (b[13] - 1)) == 0 && ByteOrder_ReadLE16(b + 14) != 0 && b[16] != 0;
    }

    // The upper half of the cluster number counts on FAT32 only.
    uint32_t first_cluster(const uint8_t* e) const {
        return uint32_t(ByteOrder_ReadLE16(e + 26)) | (bits_ == 32 ? uint32_t(ByteOrder_ReadLE16(e + 20)) << 16 : 0);
    }

    // Data clusters are numbered from 2, so the caller checks valid() first. With base 0, data at
    // sector 100 and 8 sectors a cluster, cluster 5 lies at (100 + 24) * 512 = 63488.
    uint64_t cluster_at(uint32_t cluster) const {
        return base_ + (uint64_t(data_start_) + uint64_t(cluster - 2) * spc_) * kSectorBytes;
    }

    // The FAT entry of a cluster; 0 when it cannot be read.
    uint32_t next(uint32_t cluster) const {
        // A FAT12 entry takes one and a half bytes: cluster 5 starts at byte 7 and, being odd,
        // uses the upper 12 of the 16 bits read there. An even cluster uses the lower 12.
        uint64_t offset = bits_ == 12 ? cluster + cluster / 2 : uint64_t(cluster) * (bits_ / 8);
        uint8_t v[4] = {};
        if (!read_at(fd_, base_ + uint64_t(fat_start_) * kSectorBytes + offset, v, bits_ == 32 ? 4 : 2)) return 0;
        if (bits_ == 12) return (cluster & 1) ? ByteOrder_ReadLE16(v) >> 4 : ByteOrder_ReadLE16(v) & 0xFFF;
        if (bits_ == 16) return ByteOrder_ReadLE16(v);
        return ByteOrder_ReadLE32(v) & 0x0FFFFFFF;
    }

    // Free entries (0), the reserved 1 and end-of-chain marks all fall outside this range, so a
    // walk needs no other end test.
    bool valid(uint32_t cluster) const { return cluster >= 2 && cluster < cluster_count_ + 2; }

    void chain(uint32_t first, ControlFile* file) const {
        uint32_t cluster = first;
        // Rounded up: 4 clusters of 4096 bytes, or 1 of 32768. The limit also ends a chain that
        // loops.
        uint32_t wanted = (kControlBytes + cluster_bytes() - 1) / cluster_bytes();
        while (valid(cluster) && file->clusters.size() < wanted) {
            file->clusters.push_back(cluster_at(cluster));
            cluster = next(cluster);
        }
        // A file that is too short counts as not found, so a transfer of kControlBytes never runs
        // out of clusters.
        if (file->clusters.size() < wanted) file->clusters.clear();
    }

    // Looks up an 8.3 name in a folder (cluster 0: the FAT12/16 root region).
    bool lookup(uint32_t folder, const char* name, bool want_dir, uint8_t* out) const {
        std::vector<uint64_t> sectors;
        if (folder == 0) {
            for (uint32_t i = 0; i < root_sectors_; ++i) sectors.push_back(base_ + uint64_t(root_start_ + i) * kSectorBytes);
        } else {
            uint32_t cluster = folder;
            // The guard ends a looping folder chain after 64 clusters.
            for (int guard = 0; valid(cluster) && guard < 64; ++guard, cluster = next(cluster))
                for (uint32_t i = 0; i < spc_; ++i) sectors.push_back(cluster_at(cluster) + uint64_t(i) * kSectorBytes);
        }
        uint8_t b[kSectorBytes];
        for (uint64_t at : sectors) {
            if (!read_at(fd_, at, b, sizeof b)) return false;
            for (uint32_t o = 0; o < kSectorBytes; o += 32) {
                const uint8_t* e = b + o;
                // A first byte of 0 marks the end of the folder: no entry follows it.
                if (e[0] == 0) return false;
                // Skips deleted entries (E5) and the pieces of long names (attribute 0F).
                if (e[0] == 0xE5 || e[11] == 0x0F) continue;
                if (std::memcmp(e, name, 11) == 0 && ((e[11] & 0x10) != 0) == want_dir) {
                    std::memcpy(out, e, 32);
                    return true;
                }
            }
        }
        return false;
    }

    int fd_ = -1;
    uint64_t base_ = 0;
    uint32_t spc_ = 0, fat_start_ = 0, fat_sectors_ = 0, root_start_ = 0, root_sectors_ = 0, data_start_ = 0;
    uint32_t cluster_count_ = 0, root_cluster_ = 0;
    int bits_ = 16;
};

// Indexes into the `files` arrays, in the order of kNames in Volume::find().
enum { kReqm, kReqc, kRspm, kRspc };

// Splits the transfer at cluster borders, since the clusters of a file need not be neighbours. It
// works on `fd` directly, so the card's own writes don't add to Card::writes.
bool file_io(int fd, const Volume& v, const ControlFile& f, bool write, uint8_t* bytes, uint32_t length) {
    uint32_t cs = v.cluster_bytes();
    for (uint32_t done = 0; done < length;) {
        uint32_t index = done / cs, in = done % cs;
        if (index >= f.clusters.size()) return false;
        uint32_t n = std::min(cs - in, length - done);
        ssize_t r = write ? ::pwrite(fd, bytes + done, n, off_t(f.clusters[index] + in))
                          : ::pread(fd, bytes + done, n, off_t(f.clusters[index] + in));
        if (r != ssize_t(n)) return false;
        done += n;
    }
    return true;
}

// Only the file's first sector counts. With that at sector 200, a transfer of 8 sectors from 196
// touches it, and one from 201 does not.
bool control_file_touches(const ControlFile& f, uint64_t sector, uint64_t count) {
    if (!f.found()) return false;
    uint64_t first = f.clusters[0] / kSectorBytes;
    return first >= sector && first < sector + count;
}

// The card's answer to a request (its "RSPM" bytes). Card lock held.
std::vector<uint8_t> answer_of(Card& c, const std::vector<uint8_t>& request) {
    const WirelessCardControls& k = c.controls;
    std::vector<uint8_t> value;
    switch (request[0]) {
    case 's':
        return {k.status};
    case 'o': {
        uint8_t id = request.size() > 1 ? request[1] : 0;
        if (id == 255) {
            value.push_back(k.version);
            // The version record is 8 bytes long from version 4 on (version, capability, six
            // address bytes); below that it is the version alone.
            if (k.version >= 4) {
                value.push_back(k.capability);
                value.insert(value.end(), k.mac, k.mac + 6);
            }
        } else if (id == 15) {
            value.push_back(k.capability);
        } else if (id == 1) {
            value.assign(k.mac, k.mac + 6);
        } else if (id == 11) {
            value.push_back(k.param11);
        } else {
            value.push_back(c.written[id] >= 0 ? uint8_t(c.written[id]) : 0);
        }
        // An "o" answer starts with the length of its value. After "O" has written 1 to parameter
        // 10, reading that parameter gives {1, 1}; before any write it gives {1, 0}.
        std::vector<uint8_t> out{uint8_t(value.size())};
        out.insert(out.end(), value.begin(), value.end());
        return out;
    }
    case 'O':
        // Byte 1 is the parameter, byte 3 its value. The empty answer becomes an "RSPM" full of
        // zeros.
        if (request.size() >= 4) c.written[request[1]] = request[3];
        return {};
    default:
        return {0, 0, 0, 0};
    }
}

// The whole of "RSPM" is rewritten, zeros behind the answer, so nothing of a longer earlier answer
// remains. "RSPC" comes last: once the sequence shows there, the answer is already in place.
void put_answer(int fd, const Volume& v, const ControlFile files[4], uint32_t sequence, const std::vector<uint8_t>& answer) {
    std::vector<uint8_t> rspm(kControlBytes, 0);
    if (!answer.empty()) std::memcpy(rspm.data(), answer.data(), std::min<size_t>(answer.size(), rspm.size()));
    file_io(fd, v, files[kRspm], true, rspm.data(), kControlBytes);
    uint8_t head[kSectorBytes] = {};
    std::memcpy(head, &sequence, 4);
    file_io(fd, v, files[kRspc], true, head, sizeof head);
}

}  // namespace

// Applies from the next request on.
void wireless_set_controls(const WirelessCardControls& controls) {
    std::lock_guard<sys::Mutex> guard(card().lock);
    card().controls = controls;
}

WirelessCardControls wireless_controls() {
    std::lock_guard<sys::Mutex> guard(card().lock);
    return card().controls;
}

std::vector<WirelessRequest> wireless_requests() {
    std::lock_guard<sys::Mutex> guard(card().lock);
    return card().requests;
}

int32_t wireless_written_param(uint8_t id) {
    std::lock_guard<sys::Mutex> guard(card().lock);
    return card().written[id];
}

// Reads and clears under one hold of the lock, so a write arriving in between is not lost from the
// count.
uint64_t wireless_take_write_count() {
    std::lock_guard<sys::Mutex> guard(card().lock);
    uint64_t n = card().writes;
    card().writes = 0;
    return n;
}

// The controls are left alone, so settings made before the card goes in still apply to it.
void wireless_card_inserted() {
    Card& c = card();
    std::lock_guard<sys::Mutex> guard(c.lock);
    c.requests.clear();
    std::fill(std::begin(c.written), std::end(c.written), -1);
    c.writes = 0;
    c.pending = Pending{};
}

void wireless_reset() {
    // Takes and releases the lock itself, so it must run before the guard below.
    wireless_card_inserted();
    std::lock_guard<sys::Mutex> guard(card().lock);
    card().controls = WirelessCardControls{};
}

void wireless_after_write(int fd, uint64_t sector, uint64_t count) {
    Card& c = card();
    std::lock_guard<sys::Mutex> guard(c.lock);
    // Counted before any test, so writes outside the control files count too.
    ++c.writes;
    // The volume is parsed anew for each write, as the write may have moved or replaced the files.
    Volume v;
    ControlFile files[4];
    if (!v.parse(fd) || !v.find(files) || !control_file_touches(files[kReqc], sector, count)) return;
    if (!files[kReqm].found() || !files[kRspm].found() || !files[kRspc].found()) return;
    uint8_t header[8];
    std::vector<uint8_t> reqm(kControlBytes);
    if (!file_io(fd, v, files[kReqc], false, header, sizeof header) ||
        !file_io(fd, v, files[kReqm], false, reqm.data(), kControlBytes))
        return;
    size_t used = reqm.size();
    while (used > 0 && reqm[used - 1] == 0) --used;
    if (used == 0) return;  // the files being made: no request yet
    // Trimming also cuts zeros that belong to the request: "O", 10, 1, 0 is left with 3 bytes.
    // Padding to 4 restores the value 0 for answer_of(), while the recorded request keeps the
    // trimmed bytes.
    reqm.resize(std::max<size_t>(used, 4));
    WirelessRequest request{sys::monotonic_ns(), ByteOrder_ReadLE32(header), reqm};
    request.bytes.resize(used);
    c.requests.push_back(request);
    // A silent card still records the request, but an "O" then stores no parameter.
    if (c.controls.silent) return;
    // Run even when an override replaces the result, because an "O" request stores its parameter
    // here.
    std::vector<uint8_t> answer = answer_of(c, reqm);
    if (!c.controls.answer_override.empty()) answer = c.controls.answer_override;
    if (c.controls.answer_on_read == 0) {
        put_answer(fd, v, files, request.sequence, answer);
        c.pending = Pending{};
        return;
    }
    // A newer request replaces an answer still waiting.
    c.pending = Pending{true, request.sequence, c.controls.answer_on_read, answer};
}

void wireless_before_read(int fd, uint64_t sector, uint64_t count) {
    Card& c = card();
    std::lock_guard<sys::Mutex> guard(c.lock);
    if (!c.pending.armed) return;
    Volume v;
    ControlFile files[4];
    if (!v.parse(fd) || !v.find(files) || !control_file_touches(files[kRspc], sector, count)) return;
    // With answer_on_read 3, the first two reads lower the count to 2 and 1; the third reaches 0
    // and writes the answer before the sectors are read, so that same read already sees it.
    if (--c.pending.reads_left > 0) return;
    put_answer(fd, v, files, c.pending.sequence, c.pending.answer);
    c.pending = Pending{};
}

}  // namespace sim
