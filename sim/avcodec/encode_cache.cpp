/*
 * Answers each step of a recording with units stored earlier, or records the ones newly made.
 * Opening a stream turns its settings into the first key; each step then replaces the key with a
 * digest of itself and the new picture, so the current key is the state that lookup and storing
 * share. A caller therefore steps first, then looks up, and stores under the same key on a miss.
 * Lookups read the folder into memory once, while new steps go straight to the stream's file and
 * are not added to that memory.
 */
#include "sim/avcodec/encode_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sim {
namespace movie_engine {

namespace {

constexpr char kMagic[8] = {'C', 'A', 'M', 'E', 'N', 'C', '0', '1'};
constexpr const char* kExtension = ".units";

uint64_t fmix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}
uint64_t rotl(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

template <typename T>
void put(std::string* out, T v) {
    // Raw bytes in the machine's own order and width, so what keep() puts and load() gets must
    // agree field by field in type and order.
    out->append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <typename T>
bool get(const std::string& in, size_t* at, T* v) {
    // The subtraction cannot wrap: the offset moves on only after a check that the bytes are
    // there.
    if (in.size() - *at < sizeof *v) return false;
    std::memcpy(v, in.data() + *at, sizeof *v);
    *at += sizeof *v;
    return true;
}

std::string hex(const EncodeCache::Key& k) {
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(k.hi),
                  static_cast<unsigned long long>(k.lo));
    return name;
}

}  // namespace

// ---- the digest ---------------------------------------------------------------------------

Digester::Digester(EncodeCache::Key seed)
    : a_(seed.hi ^ 0x243f6a8885a308d3ull), b_(seed.lo ^ 0x13198a2e03707344ull) {}

void Digester::mix(uint64_t word) {
    a_ = rotl(a_ ^ (word * 0x87c37b91114253d5ull), 31) * 0x4cf5ad432745937full;
    // The second lane takes in the first one's new value, so the order of these two lines is part
    // of the digest.
    b_ = rotl(b_ + (word ^ a_), 27) * 0x9e3779b97f4a7c15ull + 0x52dce729;
}

void Digester::add(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t left = size;
    for (; left >= 8; left -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        mix(word);
    }
    // Zeroed so that the bytes past the tail are defined. For 11 bytes, one whole word is mixed,
    // then 3 tail bytes with the count 3 in the top byte, then the size 11.
    uint64_t tail = 0;
    std::memcpy(&tail, p, left);
    // The length closes each piece: pieces cut apart differently digest differently.
    mix(tail ^ (static_cast<uint64_t>(left) << 56));
    mix(size);
    count_ += size;
}

EncodeCache::Key Digester::finish() const {
    EncodeCache::Key k;
    k.hi = fmix(a_ ^ count_) ^ rotl(b_, 17);
    k.lo = fmix(b_ + a_) ^ count_;
    return k;
}

// ---- a held picture -----------------------------------------------------------------------

HeldPicture::HeldPicture(const PicturePlanes& p) : width_(p.width), height_(p.height), pts_(p.pts) {
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma halves round up: a 5 x 3 picture has 3 x 2 chroma planes.
        const int w = plane == 0 ? width_ : (width_ + 1) / 2;
        const int h = plane == 0 ? height_ : (height_ + 1) / 2;
        repeats_[plane].assign(static_cast<size_t>(h), 0);
        const uint8_t* above = nullptr;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = p.data[plane] + static_cast<ptrdiff_t>(y) * p.stride[plane];
            // Only the visible width is compared, so stride padding has no effect. Rows A A B A
            // give the flags 0 1 0 0 and store A B A: a row is matched with its direct neighbour
            // alone. Row 0 has none, so it is stored whole.
            if (above != nullptr && std::memcmp(row, above, static_cast<size_t>(w)) == 0) {
                repeats_[plane][static_cast<size_t>(y)] = 1;
            } else {
                rows_[plane].insert(rows_[plane].end(), row, row + w);
            }
            above = row;
        }
    }
}

size_t HeldPicture::bytes() const {
    size_t n = sizeof *this;
    for (int plane = 0; plane < 3; ++plane) n += repeats_[plane].size() + rows_[plane].size();
    return n;
}

void HeldPicture::fill(uint8_t* const data[3], const int stride[3]) const {
    for (int plane = 0; plane < 3; ++plane) {
        const size_t w = static_cast<size_t>(plane == 0 ? width_ : (width_ + 1) / 2);
        const uint8_t* next = rows_[plane].data();
        for (size_t y = 0; y < repeats_[plane].size(); ++y) {
            uint8_t* row = data[plane] + static_cast<ptrdiff_t>(y) * stride[plane];
            if (repeats_[plane][y] != 0) {
                // Copies from the destination's own previous row, already written, so rows must be
                // filled from the top down.
                std::memcpy(row, row - stride[plane], w);
            } else {
                std::memcpy(row, next, w);
                next += w;
            }
        }
    }
}

void HeldPicture::digest_into(Digester* d) const {
    d->add_u64(static_cast<uint64_t>(width_));
    d->add_u64(static_cast<uint64_t>(height_));
    d->add_u64(static_cast<uint64_t>(pts_));
    for (int plane = 0; plane < 3; ++plane) {
        d->add(repeats_[plane].data(), repeats_[plane].size());
        d->add(rows_[plane].data(), rows_[plane].size());
    }
}

// ---- the folder ---------------------------------------------------------------------------

bool EncodeCache::open(const std::string& folder, const std::string& settings) {
    // Ends the previous stream's file first, leaving it in the folder, since the members it uses
    // are reset below.
    close();
    folder_.clear();
    known_.clear();
    loaded_ = false;
    found_ = encoded_ = 0;
    if (folder.empty()) return false;
    Digester d;
    d.add(settings.data(), settings.size());
    // One digest serves twice: it names the sub-folder and starts the chain of keys.
    key_ = d.finish();
    folder_ = (std::filesystem::path(folder) / hex(key_)).string();
    return true;
}

void EncodeCache::step(const HeldPicture& picture) {
    Digester d(key_);
    // The tag 1 marks a picture and the 2 in step_end() the stream's end, which keeps the two
    // kinds of step apart.
    d.add_u64(1);
    picture.digest_into(&d);
    key_ = d.finish();
}

void EncodeCache::step_end() {
    Digester d(key_);
    d.add_u64(2);
    key_ = d.finish();
}

// The pointer leads into known_, so it holds only until open() or stop_keeping() clears the map;
// keep() can cause the latter.
const std::vector<CodedUnit>* EncodeCache::find() {
    if (!enabled()) return nullptr;
    if (!loaded_) load();
    const auto it = known_.find(key_);
    if (it == known_.end()) return nullptr;
    ++found_;
    return &it->second;
}

void EncodeCache::keep(const std::vector<CodedUnit>& units) {
    if (!enabled()) return;
    ++encoded_;
    std::string record;
    if (file_ < 0) {
        freshBytes_ = 0;
        record.assign(kMagic, sizeof kMagic);
    }
    // A step takes 20 bytes, plus 28 and the coded bytes for each unit. Two units of 100 and 50
    // bytes make 20 + 56 + 150 = 226, or 234 in the first record with the 8-byte magic.
    put(&record, key_.hi);
    put(&record, key_.lo);
    put(&record, static_cast<uint32_t>(units.size()));
    for (const CodedUnit& u : units) {
        put(&record, static_cast<int32_t>(u.flags));
        put(&record, static_cast<int32_t>(u.pict));
        put(&record, u.pts);
        put(&record, u.dts);
        put(&record, static_cast<uint32_t>(u.bytes.size()));
        record.append(reinterpret_cast<const char*>(u.bytes.data()), u.bytes.size());
    }
    freshBytes_ += record.size();
    // Checked before writing, so the file does not grow past the limit; going over it also
    // discards the steps already written.
    if (freshBytes_ > kMostKeptBytes) {
        stop_keeping();
        return;
    }
    if (file_ < 0) {
        static std::atomic<unsigned> serial{0};
        const std::filesystem::path dir(folder_);
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        fileName_ = (dir / (std::to_string(::getpid()) + "-" + std::to_string(serial++) + "-" + hex(key_) + kExtension))
                        .string();
        // O_EXCL refuses a name that exists, so another stream's file is not overwritten. A folder
        // that could not be made shows up here too, as a failed open.
        file_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file_ < 0) {
            stop_keeping();
            return;
        }
    }
    for (size_t at = 0; at < record.size();) {
        // A write may take only part of the record; the loop goes on from where it stopped.
        const ssize_t n = ::write(file_, record.data() + at, record.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            stop_keeping();  // a file that cannot be written is not kept
            return;
        }
        at += static_cast<size_t>(n);
    }
}

void EncodeCache::stop_keeping() {
    end_file(true);
    folder_.clear();
    known_.clear();
}

void EncodeCache::end_file(bool drop) {
    if (file_ < 0) return;
    ::close(file_);
    file_ = -1;
    if (drop) ::unlink(fileName_.c_str());
    fileName_.clear();
}

void EncodeCache::load() {
    // Set before reading, so a missing folder is not tried again at every lookup.
    loaded_ = true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path().extension() != kExtension) continue;
        // In one piece: a stream iterator's walk of the bytes was a hundredth of a restart.
        std::ifstream in(entry.path(), std::ios::binary | std::ios::ate);
        // Opened at its end, the stream's position is the size; a failed open gives -1 and is
        // skipped like an empty file.
        const std::streamoff size = in.tellg();
        if (size <= 0) continue;
        std::string file(static_cast<size_t>(size), '\0');
        in.seekg(0);
        if (!in.read(file.data(), size)) continue;
        if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) continue;
        size_t at = sizeof kMagic;
        for (;;) {
            Key k;
            uint32_t count = 0;
            if (!get(file, &at, &k.hi) || !get(file, &at, &k.lo) || !get(file, &at, &count)) break;
            std::vector<CodedUnit> units;
            bool whole = count <= 64;  // an encoder gives a few units a step
            for (uint32_t i = 0; whole && i < count; ++i) {
                CodedUnit u;
                int32_t flags = 0, pict = 0;
                uint32_t size = 0;
                // The order matters: the size is read before it is compared with the bytes left,
                // and nothing is copied until both succeed.
                whole = get(file, &at, &flags) && get(file, &at, &pict) && get(file, &at, &u.pts) &&
                        get(file, &at, &u.dts) && get(file, &at, &size) && file.size() - at >= size;
                if (!whole) break;
                u.flags = flags;
                u.pict = pict;
                u.bytes.assign(file.data() + at, file.data() + at + size);
                at += size;
                units.push_back(std::move(u));
            }
            if (!whole) break;
            // Steps read before a break stay usable, and a key already present keeps its first
            // units.
            known_.emplace(k, std::move(units));
        }
    }
}

void EncodeCache::close() {
    end_file(false);
    freshBytes_ = 0;
}

EncodeCache::~EncodeCache() { end_file(false); }

}  // namespace movie_engine
}  // namespace sim
