// Our own cramfs reader: the loop mounts of the simulated machine show an image's tree as a
// folder. Every offset, size and name of the image is checked before use; an image that
// points outside itself, loops, or names a path outside the folder is refused.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/updater/updater_sim.h"

namespace sim::updater {

namespace {

constexpr uint32_t kCramfsMagic = 0x28cd3d45;
constexpr uint32_t kCramfsPageSize = 4096;
// The root inode is the last part of the super block: 64 + 12 = 76 bytes.
constexpr uint32_t kSuperSize = 76;
constexpr uint32_t kRootInodeOffset = 64;
constexpr uint32_t kInodeSize = 12;
constexpr uint32_t kFlagExtBlockPointers = 0x800;
// The top two bits of a block pointer are flags, which leaves 30 bits for the offset.
constexpr uint32_t kBlockUncompressed = 1u << 31;
constexpr uint32_t kBlockDirect = 1u << 30;
constexpr int kMaxDepth = 32;
constexpr uint64_t kMaxTotal = 512ull << 20;  // bytes a whole tree may expand to

struct Inode {
    uint32_t mode;
    uint32_t size;
    uint32_t name_length;  // bytes
    uint32_t offset;       // bytes
};

// Unpacks one image held in memory: extract starts at the root inode, directory recurses through
// the tree and contents gathers the blocks of a file or link. A refusal leaves its cause in
// reason_, which extract hands to the caller. Whatever was written before a refusal stays in the
// folder, for the caller to remove.
class Reader {
public:
    Reader(std::vector<uint8_t> image, uint32_t base) : image_(std::move(image)), base_(base) {}

    bool extract(const std::string& folder, std::string* error) {
        Inode root{};
        if (!inode_at(base_ + kRootInodeOffset, &root)) return fail(error, "no root inode");
        if (!S_ISDIR(root.mode)) return fail(error, "the root is not a directory");
        if (!sys::make_folders(folder)) return fail(error, "cannot create the folder");
        if (!directory(root, folder, 0)) return fail(error, reason_);
        return true;
    }

private:
    static bool fail(std::string* error, const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    }
    // Checks no bounds: the caller must know that at + 4 lies inside the image. Copying lets the
    // offset be unaligned; the value is taken in the host's byte order.
    uint32_t word(uint64_t at) const {
        uint32_t v;
        std::memcpy(&v, image_.data() + at, 4);
        return v;
    }
    // Unpacks the three words of an inode. The third holds the name length in its low 6 bits and
    // the offset above them, both in units of 4 bytes: 0x1342 gives a name field of 2 * 4 = 8
    // bytes and an offset of 77 * 4 = 308.
    bool inode_at(uint64_t at, Inode* out) const {
        if (at + kInodeSize > image_.size()) return false;
        uint32_t a = word(at), b = word(at + 4), c = word(at + 8);
        out->mode = a & 0xFFFF;
        out->size = b & 0xFFFFFF;
        out->name_length = (c & 0x3F) * 4;
        out->offset = (c >> 6) * 4;
        return true;
    }
    bool no(const char* why) {
        reason_ = why;
        return false;
    }

    // Entries lie back to back, each an inode followed by its name field, and must fill dir.size
    // exactly. An empty directory may have offset 0; one with entries may not. The root is depth
    // 0, so 32 levels below it are still accepted.
    bool directory(const Inode& dir, const std::string& folder, int depth) {
        if (depth > kMaxDepth) return no("directories nest too deep");
        uint64_t at = base_ + uint64_t{dir.offset};
        uint64_t end = at + dir.size;
        if (dir.size > 0 && (dir.offset == 0 || end > image_.size())) return no("a directory lies outside the image");
        while (at < end) {
            Inode child{};
            if (!inode_at(at, &child) || at + kInodeSize + child.name_length > end) return no("a broken directory entry");
            const char* raw = reinterpret_cast<const char*>(image_.data() + at + kInodeSize);
            // A short name is padded with zeros, so "model" takes 8 bytes; one that fills its
            // field has no terminator, hence the bounded length.
            std::string name(raw, strnlen(raw, child.name_length));
            at += kInodeSize + child.name_length;
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
                return no("a name that leaves its directory");
            }
            std::string path = folder + "/" + name;
            if (S_ISDIR(child.mode)) {
                // Offsets must grow on the way down, so a directory can never reach itself or one
                // of its parents. Offset 0 is let through here because an empty directory has it.
                if (child.offset != 0 && child.offset <= dir.offset) return no("a directory that loops");
                std::error_code ec;
                std::filesystem::create_directory(path, ec);
                if (ec) return no("cannot create a directory");
                if (!directory(child, path, depth + 1)) return false;
                ::chmod(path.c_str(), sys::owner_only(child.mode) | 0700);  // the camera's alone, as all of its root
            } else if (S_ISREG(child.mode) || S_ISLNK(child.mode)) {
                std::vector<uint8_t> data;
                if (!contents(child, &data)) return false;
                if (S_ISLNK(child.mode)) {
                    std::string target(data.begin(), data.end());
                    // A link may only point inside the tree.
                    if (target.empty() || target[0] == '/' || target.find("..") != std::string::npos) {
                        return no("a link that leaves the image");
                    }
                    // Fails too when the name is already taken in the folder.
                    if (::symlink(target.c_str(), path.c_str()) != 0) return no("cannot create a link");
                } else {
                    if (!sys::write_file(path, std::string(data.begin(), data.end()))) return no("cannot write a file");
                    ::chmod(path.c_str(), sys::owner_only(child.mode));
                }
            }
            // Devices, FIFOs and sockets have no use in a firmware body: left out.
        }
        return true;
    }

    // Fills out with the data of a file or the target of a link. The block pointers come first,
    // one word a block, and the blocks follow them directly. A size of 0 leaves out empty and
    // reads nothing.
    bool contents(const Inode& file, std::vector<uint8_t>* out) {
        if (file.size == 0) return true;
        // Counted before the buffer is sized and summed over the whole tree, so entries that share
        // the same blocks each add their full size.
        total_ += file.size;
        if (total_ > kMaxTotal) return no("the image expands beyond any firmware body");
        // Rounds up: 10000 bytes take 3 blocks, the last of them holding 10000 - 8192 = 1808.
        uint32_t blocks = (file.size + kCramfsPageSize - 1) / kCramfsPageSize;
        uint64_t pointers = base_ + uint64_t{file.offset};
        uint64_t data = pointers + 4ull * blocks;
        if (file.offset == 0 || data > image_.size()) return no("a file's block list lies outside the image");
        out->resize(file.size);
        uint64_t start = data;
        for (uint32_t i = 0; i < blocks; ++i) {
            uint32_t pointer = word(pointers + 4ull * i);
            if ((flags_ & kFlagExtBlockPointers) != 0 && (pointer & kBlockDirect) != 0) {
                return no("direct block pointers are not read here");
            }
            bool stored = (pointer & kBlockUncompressed) != 0;
            // A pointer states where its block ends; the block starts where the one before it
            // ended. Refusing an end before the start keeps the length below from wrapping around.
            uint64_t end = base_ + (pointer & ~(kBlockUncompressed | kBlockDirect));
            if (end < start || end > image_.size()) return no("a block lies outside the image");
            uint32_t want = i + 1 < blocks ? kCramfsPageSize : file.size - i * kCramfsPageSize;
            uint8_t* into = out->data() + uint64_t{i} * kCramfsPageSize;
            if (stored) {
                if (end - start != want) return no("a stored block of the wrong size");
                std::memcpy(into, image_.data() + start, want);
            } else if (end == start) {
                std::memset(into, 0, want);  // a hole
            } else {
                uLongf got = want;
                // The stream may end early and still return Z_OK, so the inflated length is
                // compared as well.
                if (uncompress(into, &got, image_.data() + start, static_cast<uLong>(end - start)) != Z_OK || got != want) {
                    return no("a block does not inflate to its size");
                }
            }
            start = end;
        }
        return true;
    }

public:
    // Set from the super block before extract is called; contents looks at it for each block.
    uint32_t flags_ = 0;

private:
    std::vector<uint8_t> image_;
    uint32_t base_;
    // Never reset: a Reader is meant for one extract.
    uint64_t total_ = 0;
    std::string reason_;
};

}  // namespace

bool cramfs_extract(const std::string& image, const std::string& folder, std::string* error) {
    std::ifstream in(image, std::ios::binary);
    if (!in) {
        if (error != nullptr) *error = "cannot read the image";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint32_t base = 0;
    // Gives 0, which is not the magic, when a whole super block does not fit at that place.
    auto magic_at = [&bytes](uint32_t at) {
        uint32_t v = 0;
        if (at + kSuperSize <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    if (magic_at(0) != kCramfsMagic) base = 512;  // an image padded for a boot block
    // The signature is compared only after the magic matched, which also proves that 76 bytes are
    // there to read.
    if (magic_at(base) != kCramfsMagic || std::memcmp(bytes.data() + base + 16, "Compressed ROMFS", 16) != 0) {
        if (error != nullptr) *error = "no cramfs super block";
        return false;
    }
    uint32_t stated;
    std::memcpy(&stated, bytes.data() + base + 4, 4);
    if (stated < kSuperSize || stated > bytes.size()) {
        if (error != nullptr) *error = "the image is shorter than its super block states";
        return false;
    }
    uint32_t flags;
    std::memcpy(&flags, bytes.data() + base + 8, 4);
    // Cut to the stated size, so that the reader's bounds checks use it and bytes behind the image
    // are out of reach.
    bytes.resize(stated);
    // Offsets in a padded image count from the start of the image, the pad included.
    Reader reader(std::move(bytes), 0);
    reader.flags_ = flags;
    if (base != 0) {
        if (error != nullptr) *error = "padded images are not read here";
        return false;
    }
    return reader.extract(folder, error);
}

}  // namespace sim::updater
