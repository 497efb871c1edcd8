#include "platform/bkup/bkup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "libs/vaultmap/vaultmap.h"
#include "platform/sys/sys.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Items the system relies on from its first start, with their widths; their values come
// from the initial images of the item tables (variation 0).
struct Seed {
    uint32_t id;
    uint32_t width;
};
const Seed kSeeds[] = {
    {0x1100000, 1},  // first product system item: 0 once the store runs
    {0x10efa00, 1},  // system code
    {0x115000, 1},   // auto power off enabled
    {0x1137000, 1},  // operating mode: normal
    {0x1108A00, 1},  // stored base date: 2010-01-01 00:00:00
    {0x1108B00, 1},
    {0x1108C00, 1},
    {0x1108D00, 1},
    {0x1108E00, 1},
    {0x1108F00, 1},
    {0x2130200, 1},  // application debug level
    // The capture storage's shot sizes and margin, factory data of the remaining-shot
    // estimate: JPEG fine and standard, RAW and the screennail, four bytes each ...
    {0x1104000, 4}, {0x1104400, 4}, {0x1104800, 4}, {0x1104c00, 4}, {0x1105000, 4}, {0x1105400, 4},
    {0x1105800, 4}, {0x1105c00, 4}, {0x1106000, 4}, {0x1106400, 4}, {0x1106800, 4}, {0x1106c00, 4},
    {0x1107000, 4}, {0x1107400, 4}, {0x1107800, 4},
    // ... the margin's denominator and numerator and the exact-count threshold ...
    {0x1107c00, 1}, {0x1107d00, 1}, {0x1107e00, 1},
    // ... the panoramas' and their screennail, and the S3 panoramas'.
    {0x1109000, 4}, {0x1109400, 4}, {0x1109800, 4}, {0x1109c00, 4}, {0x110a000, 4}, {0x110a400, 4},
    {0x110a800, 4}, {0x110ac00, 4}, {0x110b000, 4},
    {0x1120800, 4}, {0x1120c00, 4}, {0x1121000, 4}, {0x1121400, 4}, {0x1121800, 4}, {0x1121c00, 4},
    {0x1120400, 1},  // key-bit layout of the body: variant 1 (the simulated companion's too)
    {0x1136400, 1},  // host-communication keep-alive: a cycle each second of a quiet companion
    // Still play's largest picture: as wide as the widest panorama this body takes (8,192),
    // as high as its largest 3:2 picture (2,848); factory data on a real body.
    {0x110f000, 2},
    {0x110d200, 2},
    // The model name, 16 one-byte items from 0x116000 (offsets step by 0x100): "QD-1" and
    // zeros, as the factory writes it; it goes into every still's Exif data and the
    // print-order file's creator line.
    {0x116000, 1},
    {0x116100, 1},
    {0x116200, 1},
    {0x116300, 1},
};

// A seed's bytes: the image bytes at the item's offset.
Bytes seed_value(const Seed& seed) {
    Bytes value(seed.width);
    const uint32_t offset = (seed.id >> 8) & 0xFFFF;
    for (uint32_t i = 0; i < seed.width; ++i) value[i] = vaultmap_image_byte(seed.id >> 24, offset + i);
    return value;
}

struct Forced {
    int32_t value;
    int32_t reads;
};

struct Store {
    sys::Mutex mutex;
    sys::CondVar fold_done;  // signalled when a fold ends
    bool loaded = false;
    bool initialised = false;
    bool started = false;
    // Started since the last init: a stop (the shut-off's, after its last flush, before the
    // suspend) keeps the image readable, since the wake-up's services read it before the mode
    // task starts the store again; it takes no change until that start.
    bool ran = false;
    std::map<uint32_t, Bytes> items;
    std::map<uint32_t, Forced> forced;
    uint32_t next_request = 1;
    // What the store last left in its file: the file's length, and the length of its log
    // of changes (0 for a file without the log's header). `appendable` is false until the
    // file is known to end where a record may follow (a fresh store, a seeded file, a torn
    // last record): the next change then rewrites the whole file.
    bool appendable = false;
    off_t file_size = 0;
    off_t log_size = 0;
    // The items the file's image holds (what a load of the image alone gives), and the ids
    // whose value differs from it now: with none, the log adds nothing to the image and may
    // be cut off.
    std::map<uint32_t, Bytes> image;
    std::set<uint32_t> differing;
    // The items as the load found them and the records since, while those are few
    // (`since_load_kept`): the image a fold takes, so that a store that comes back to where it
    // was loaded (a card's mount and its unmount between two loads) finds its image again.
    std::map<uint32_t, Bytes> load_items;
    std::string since_load;
    bool since_load_kept = false;
    // Each load or whole rewrite of the file starts a new epoch; a fold that began in an
    // older one is dropped.
    uint64_t epoch = 0;
    // A fold on its worker: the records appended to the old file since the image was taken,
    // to follow the new file's header before it replaces the old file.
    bool folding = false;
    std::string since_fold;
    // The file the log's records go to, kept open from the first record after a load, a
    // rewrite or a fold until the next (a mount alone appends some thirty records), with its
    // path and its count of names then: a file replaced from outside is not the one to
    // append to.
    int append_fd = -1;
    std::string append_path;
    nlink_t append_links = 0;
};

Store& store() {
    static auto* s = new Store();
    return *s;
}

// Reads are served from the first start after an init until the store ends; changes only
// while it is started.
bool usable(const Store& s) { return s.initialised && s.ran; }

std::string nv_path() { return sys::host_path("/nv/bkup.txt", true); }

// The file: the whole image, one item a line ("%08x " and its bytes in hex, as tools and
// seeded files write it), then the log of changes since the image was written: a header
// line, then one record a change, each with the CRC-32 of its text. A change appends one
// record; a record counts only when it is whole (its newline and its check read right),
// and replay stops at the first that is not, so a write cut anywhere, or a tail the medium
// filled with zeros, reads back as the image before that write. Once the log is as long
// as the image, a worker folds it in: the image written to a new file and put on the medium,
// then the records appended meanwhile, then the rename over the old file. Writers append to
// the old file all the while, so no write waits for the medium (a sync may take a second
// on a busy host). The fold's image is the items as the store loaded them, with the records
// since, when those are few (a short-lived process: a tool's command), else the items as
// they are. A log whose records bring every item back to its value in the image (a mount's
// records and the unmount's, which undo them) is cut off after its header instead, once it
// is worth it: the file is then a former length of itself, whose replay gives the same items,
// and nothing is synced or renamed. The store's own image ends with a line of spaces that
// makes its log start on a block of the medium, so that records after a cut go to blocks of
// their own: a host that loses power before the cut reached its medium finds the file as it
// was before the cut, the whole log, never records of the old log after new ones in a block
// written over. A log that starts inside a block (a file written by hand or before) is never
// cut, only folded.
constexpr const char* kLogHeader = "-- changes since the image above";
constexpr off_t kLogMin = 8192;  // the log may always grow this far before a rewrite
constexpr off_t kLogCut = 4096;  // a log that changes nothing is cut off from this length
constexpr size_t kBlock = 4096;  // the medium's block, where the store's log starts
constexpr size_t kSinceLoadMax = 4096;  // the records since the load a fold may start from

struct Crc32Table {
    uint32_t entries[256];
    constexpr Crc32Table() : entries{} {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            entries[i] = crc;
        }
    }
};
constexpr Crc32Table kCrc32Table;

uint32_t crc32(const char* text, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ kCrc32Table.entries[(crc ^ static_cast<uint8_t>(text[i])) & 0xFFu];
    return ~crc;
}

// "%08x HEX" for an item.
std::string item_text(uint32_t id, const Bytes& value) {
    std::string text(9 + 2 * value.size(), ' ');
    std::snprintf(text.data(), 10, "%08" PRIx32 " ", id);
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < value.size(); ++i) {
        text[9 + 2 * i] = kHex[value[i] >> 4];
        text[10 + 2 * i] = kHex[value[i] & 15];
    }
    return text;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parse_hex(const std::string& hex, Bytes* value) {
    if (hex.empty() || hex.size() % 2 != 0) return false;
    value->clear();
    value->reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hex_digit(hex[i]);
        int lo = hex_digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        value->push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// A line of the image, as seeded files have always been read: an id and hex bytes,
// anything else skipped.
void apply_image_line(Store& s, const std::string& line) {
    // The first two words, split at white space as a stream's `>>` splits them (without a
    // stream, whose making was most of a line's time).
    auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t at = 0;
    auto word = [&]() {
        while (at < line.size() && is_space(line[at])) ++at;
        const size_t begin = at;
        while (at < line.size() && !is_space(line[at])) ++at;
        return line.substr(begin, at - begin);
    };
    const std::string id_text = word();
    const std::string hex = word();
    if (id_text.empty() || hex.empty()) return;
    if (hex.size() % 2 != 0 || hex.empty()) return;
    uint32_t id = static_cast<uint32_t>(std::strtoul(id_text.c_str(), nullptr, 16));
    Bytes value(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Each pair read as strtoul reads it alone (a digit and a stray character: the digit).
        const char pair[3] = {hex[i], hex[i + 1], '\0'};
        value[i / 2] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
    }
    s.items[id] = std::move(value);
}

// A record of the log, exactly as append_locked writes it: "%08x HEX %08x" (the last the
// CRC-32 of the text before its space).
bool apply_log_record(Store& s, const std::string& line) {
    if (line.size() < 9 + 2 + 9 || line[8] != ' ' || line[line.size() - 9] != ' ') return false;
    size_t text_len = line.size() - 9;
    char* end = nullptr;
    std::string check_text = line.substr(text_len + 1);
    uint32_t check = static_cast<uint32_t>(std::strtoul(check_text.c_str(), &end, 16));
    if (end != check_text.c_str() + 8 || check != crc32(line.data(), text_len)) return false;
    std::string id_text = line.substr(0, 8);
    uint32_t id = static_cast<uint32_t>(std::strtoul(id_text.c_str(), &end, 16));
    if (end != id_text.c_str() + 8) return false;
    Bytes value;
    if (!parse_hex(line.substr(9, text_len - 9), &value)) return false;
    s.items[id] = std::move(value);
    return true;
}

// The whole file; false when it cannot be opened (what was read before a failed read is kept,
// as a stream's copy would keep it).
bool read_file(const std::string& path, std::string* text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text->reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// The ids whose value in `items` is not the one in `image` (the items only grow: every id of
// the image is in them).
std::set<uint32_t> differing_items(const std::map<uint32_t, Bytes>& items, const std::map<uint32_t, Bytes>& image) {
    std::set<uint32_t> out;
    for (const auto& [id, value] : items) {
        auto it = image.find(id);
        if (it == image.end() || it->second != value) out.insert(id);
    }
    return out;
}

void close_append_locked(Store& s) {
    if (s.append_fd >= 0) ::close(s.append_fd);
    s.append_fd = -1;
    s.append_path.clear();
}

void wait_fold_locked(Store& s, std::unique_lock<sys::Mutex>& lock) {
    while (s.folding) s.fold_done.wait(*lock.mutex());
}

void load_text_locked(Store& s, const std::string* text);

void load_locked(Store& s, const std::string& path) {
    std::string text;
    const bool readable = read_file(path, &text);
    load_text_locked(s, readable ? &text : nullptr);
}

// The store as a load of the file's text gives it (null: no file to read).
void load_text_locked(Store& s, const std::string* file) {
    s.epoch++;
    close_append_locked(s);
    s.items.clear();
    for (const Seed& seed : kSeeds) s.items[seed.id] = seed_value(seed);
    s.appendable = false;
    s.file_size = 0;
    s.log_size = 0;
    s.image.clear();
    s.differing.clear();
    s.load_items.clear();
    s.since_load.clear();
    s.since_load_kept = false;
    s.loaded = true;
    if (file == nullptr) return;
    const std::string& text = *file;
    bool in_log = false;
    bool torn = false;
    size_t log_start = 0;
    size_t pos = 0;
    std::string line;  // one buffer for every line
    while (pos < text.size() && !torn) {
        size_t nl = text.find('\n', pos);
        bool whole_line = nl != std::string::npos;
        line.assign(text, pos, whole_line ? nl - pos : std::string::npos);
        size_t next = whole_line ? nl + 1 : text.size();
        if (in_log) {
            torn = !whole_line || !apply_log_record(s, line);
        } else if (whole_line && line == kLogHeader) {
            in_log = true;
            log_start = next;
            s.image = s.items;
        } else {
            apply_image_line(s, line);
            if (!whole_line) torn = true;  // a seeded file without its last newline
        }
        pos = next;
    }
    // Records may follow only a log that reads whole to the file's end.
    s.appendable = in_log && !torn;
    s.file_size = static_cast<off_t>(text.size());
    s.log_size = in_log ? static_cast<off_t>(text.size() - log_start) : 0;
    if (s.appendable) {
        s.differing = differing_items(s.items, s.image);
        s.load_items = s.items;
        s.since_load_kept = true;
    }
}

void load_locked(Store& s) { load_locked(s, nv_path()); }

void ensure_loaded(Store& s) {
    if (!s.loaded) load_locked(s);
}

// An item's value as Bkup_read gives it; an item never written reads as erased (0).
int32_t item_value(const Store& s, uint32_t id) {
    auto it = s.items.find(id);
    if (it == s.items.end()) return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < it->second.size() && i < 4; ++i) value |= uint32_t(it->second[i]) << (8 * i);
    return static_cast<int32_t>(value & 0x7fffffff);
}

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The whole image of `items` and the log's header.
std::string image_text(const std::map<uint32_t, Bytes>& items) {
    std::string text;
    text.reserve(items.size() * 16 + kBlock);
    for (const auto& [id, value] : items) {
        text += item_text(id, value);
        text += '\n';
    }
    // The line of spaces (which a load skips, as any line that is not an item) that ends the
    // image where the header ends a block.
    const size_t header = std::strlen(kLogHeader) + 1;
    const size_t spaces = (2 * kBlock - (text.size() + 1 + header) % kBlock) % kBlock;
    text.append(spaces, ' ');
    text += '\n';
    text += kLogHeader;
    text += '\n';
    return text;
}

std::atomic<bool> s_skipSync{false};  // bkup_host_skip_sync

// A new file `tmp` holding `text`, on the medium when this returns true.
bool write_new_file(const std::string& tmp, const std::string& text) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sys::kFileMode);
    if (fd < 0) return false;
    bool ok = write_all(fd, text);
    if (!s_skipSync.load(std::memory_order_relaxed)) ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

// Writes the whole image and an empty log to a new file, on the medium before it is
// renamed over the old one, so a crash leaves either file whole. For a file that cannot
// take records (none yet, seeded by hand, torn): the writer waits for it.
bool rewrite_locked(Store& s) {
    s.epoch++;  // a fold under way is dropped: this file holds all it would
    close_append_locked(s);
    std::string text = image_text(s.items);
    std::string path = nv_path();
    std::string tmp = path + ".new";
    if (!write_new_file(tmp, text) || std::rename(tmp.c_str(), path.c_str()) != 0) {
        s.appendable = false;
        return false;
    }
    s.appendable = true;
    s.file_size = static_cast<off_t>(text.size());
    s.log_size = 0;
    s.image = s.items;
    s.differing.clear();
    s.since_load_kept = false;  // the file starts from here, not from the load
    s.load_items.clear();
    s.since_load.clear();
    return true;
}

struct Fold {
    uint64_t epoch;
    std::string path;
    std::string text;    // the image, its header and the records that follow it
    off_t log_bytes;     // of which records
    std::map<uint32_t, Bytes> image;
};

void* fold_worker(void* arg) {
    std::unique_ptr<Fold> fold(static_cast<Fold*>(arg));
    // Its own new file: a whole rewrite by a writer meanwhile uses ".new".
    std::string tmp = fold->path + ".fold";
    bool written = write_new_file(tmp, fold->text);
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    bool current = written && fold->epoch == s.epoch && s.appendable;
    if (current) {
        // The records since the image follow it; like every record they need not be on the
        // medium before the rename: cut, they read back as an older image.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        current = fd >= 0 && write_all(fd, s.since_fold);
        if (fd >= 0) current = ::close(fd) == 0 && current;
        current = current && std::rename(tmp.c_str(), fold->path.c_str()) == 0;
        if (current) {
            close_append_locked(s);
            s.file_size = static_cast<off_t>(fold->text.size() + s.since_fold.size());
            s.log_size = fold->log_bytes + static_cast<off_t>(s.since_fold.size());
            s.differing = differing_items(s.items, fold->image);
            s.image = std::move(fold->image);
        }
    }
    if (written && !current) ::unlink(tmp.c_str());
    s.folding = false;
    s.since_fold.clear();
    s.fold_done.broadcast();
    return nullptr;
}

// Hands the fold to a worker; without one the log just grows until the next change tries.
void start_fold_locked(Store& s) {
    auto* fold = s.since_load_kept
                     ? new Fold{s.epoch, nv_path(), image_text(s.load_items) + s.since_load,
                                static_cast<off_t>(s.since_load.size()), s.load_items}
                     : new Fold{s.epoch, nv_path(), image_text(s.items), 0, s.items};
    s.folding = true;
    s.since_fold.clear();
    sys::ThreadAttr attr;
    attr.name = "bkup_fold";
    sys::ThreadHandle h;
    if (sys::thread_create(&h, attr, fold_worker, fold) != 0) {
        delete fold;
        s.folding = false;
    }
}

// The log cut off after its header: the items are the image's (no fold runs: its file would
// take the records).
void cut_log_locked(Store& s) {
    const off_t image_size = s.file_size - s.log_size;
    if (::ftruncate(s.append_fd, image_size) != 0) return;  // the log stays, whole
    s.file_size = image_size;
    s.log_size = 0;
}

// Keeps a change of one item: a record appended to the file's log while the file is the
// one this store last wrote and the log is short, else the whole file anew.
bool save_item_locked(Store& s, uint32_t id) {
    const Bytes& value = s.items[id];
    std::string record = item_text(id, value);
    char check[12];
    std::snprintf(check, sizeof check, " %08" PRIx32 "\n", crc32(record.data(), record.size()));
    record += check;
    if (!s.appendable) return rewrite_locked(s);
    // The file's folder exists while the file does (a rewrite makes it again); its path is
    // worked out again only when the sandbox root changes.
    static std::string s_root, s_path;  // under the store's lock
    if (s_path.empty() || sys::root() != s_root) {
        s_root = sys::root();
        s_path = sys::host_path("/nv/bkup.txt");
    }
    const std::string& path = s_path;
    // The file held open is still the store's while it keeps its names (a file renamed over
    // it, or its removal, takes one) and the length this store left: no look-up of the path a
    // record. Else, and for the first record, the path tells.
    struct stat held{};
    const bool still_held = s.append_fd >= 0 && s.append_path == path && ::fstat(s.append_fd, &held) == 0 &&
                            held.st_nlink == s.append_links && held.st_size == s.file_size;
    if (!still_held) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0 || st.st_size != s.file_size) {
            // Not the file this store left (replaced or cut from outside): write it whole.
            return rewrite_locked(s);
        }
        close_append_locked(s);
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return rewrite_locked(s);
        struct stat opened{};
        if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
            opened.st_size != s.file_size) {
            ::close(fd);
            return rewrite_locked(s);
        }
        s.append_fd = fd;
        s.append_path = path;
        s.append_links = opened.st_nlink;
    }
    bool ok = write_all(s.append_fd, record);
    if (!ok) {
        close_append_locked(s);
        // What part of the record reached the file reads as torn; the next change rewrites.
        s.appendable = false;
        return rewrite_locked(s);
    }
    s.file_size += static_cast<off_t>(record.size());
    s.log_size += static_cast<off_t>(record.size());
    if (s.since_load_kept) {
        s.since_load += record;
        if (s.since_load.size() > kSinceLoadMax) {
            s.since_load_kept = false;
            s.load_items.clear();
            s.since_load.clear();
        }
    }
    auto image_value = s.image.find(id);
    if (image_value != s.image.end() && image_value->second == value) s.differing.erase(id);
    else s.differing.insert(id);
    if (s.folding) s.since_fold += record;
    else if (s.differing.empty() && s.log_size >= kLogCut && (s.file_size - s.log_size) % off_t(kBlock) == 0)
        cut_log_locked(s);
    else if (s.log_size > std::max<off_t>(kLogMin, s.file_size - s.log_size)) start_fold_locked(s);
    return true;
}

struct Completion {
    BkupCallback callback;
    int32_t error;
    uint32_t id;
};

void complete_on_worker(BkupCallback callback, int32_t error, uint32_t id) {
    if (callback == nullptr) return;
    auto* c = new Completion{callback, error, id};
    sys::ThreadAttr attr;
    attr.name = "bkup_worker";
    sys::ThreadHandle h;
    int rc = sys::thread_create(&h, attr, [](void* p) -> void* {
        auto* done = static_cast<Completion*>(p);
        done->callback(done->error, done->id);
        delete done;
        return nullptr;
    }, c);
    if (rc != 0) {
        c->callback(c->error, c->id);
        delete c;
    }
}

}  // namespace

int32_t Bkup_init() {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    ensure_loaded(s);
    s.initialised = true;
    return 0;
}

int32_t Bkup_init_async(int32_t mode, BkupCallback callback) {
    (void)mode;
    uint32_t id;
    {
        Store& s = store();
        std::lock_guard<sys::Mutex> guard(s.mutex);
        ensure_loaded(s);
        s.initialised = true;
        id = s.next_request++;
    }
    complete_on_worker(callback, 0, id);
    return 0;
}

int32_t Bkup_start() {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!s.initialised) return BKUP_E_NOTREADY;
    s.started = true;
    s.ran = true;
    return 0;
}

int32_t Bkup_stop() {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    s.started = false;
    return 0;
}

int32_t Bkup_final() {
    Store& s = store();
    std::unique_lock<sys::Mutex> lock(s.mutex);
    wait_fold_locked(s, lock);  // the file is whole and final when the store ends
    s.started = false;
    s.ran = false;
    s.initialised = false;
    return 0;
}

int32_t Bkup_read(uint32_t id) {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    auto f = s.forced.find(id);
    if (f != s.forced.end()) {
        int32_t value = f->second.value;
        if (--f->second.reads <= 0) s.forced.erase(f);
        return value;
    }
    if (!usable(s)) return BKUP_E_NOTREADY;
    return item_value(s, id);
}

int32_t Bkup_default(uint32_t id) {
    for (const Seed& seed : kSeeds) {
        if (seed.id != id) continue;
        const Bytes bytes = seed_value(seed);
        uint32_t value = 0;
        for (size_t i = 0; i < bytes.size() && i < 4; ++i) value |= uint32_t(bytes[i]) << (8 * i);
        return static_cast<int32_t>(value & 0x7fffffff);
    }
    return 0;
}

int32_t Bkup_reset() {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    const DataTable table;
    const ResetTable resets;
    bool saved = true;
    for (const BkupResetList* list : {resets.getAllResetComDatas(), resets.getAllResetDatas()}) {
        for (uint32_t i = 0; i < list->count; ++i) {
            const BkupResetEntry& entry = list->entries[i];
            const uint32_t size = table.getSize(entry.id);
            Bytes bytes;
            if (size == 0) {
                // A bit item: its bits of the byte, the others kept.
                auto it = s.items.find(entry.id);
                const uint8_t old = (it == s.items.end() || it->second.empty()) ? 0 : it->second[0];
                const auto mask = static_cast<uint8_t>(table.getBitMask(entry.id));
                bytes.assign(1, static_cast<uint8_t>((old & ~mask) | (entry.value & mask)));
            } else {
                bytes.assign(size, 0);
                for (uint32_t b = 0; b < size && b < 4; ++b) bytes[b] = static_cast<uint8_t>(entry.value >> (8 * b));
            }
            auto it = s.items.find(entry.id);
            if (it != s.items.end() && it->second == bytes) continue;
            s.items[entry.id] = bytes;
            saved &= save_item_locked(s, entry.id);
        }
    }
    return saved ? 0 : BKUP_E_IO;
}

int32_t Bkup_write(uint32_t id, uint32_t value) {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    auto it = s.items.find(id);
    size_t width = (it == s.items.end() || it->second.empty()) ? 1 : it->second.size();
    while (width < 4 && (value >> (8 * width)) != 0) width++;
    Bytes bytes(width, 0);
    for (size_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    if (it != s.items.end() && it->second == bytes) return 0;  // the file holds it already
    s.items[id] = bytes;
    return save_item_locked(s, id) ? 0 : BKUP_E_IO;
}

int32_t Bkup_pread(uint32_t id, void* buffer, uint32_t size) {
    if (buffer == nullptr) return BKUP_E_PARAM;
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!usable(s)) return BKUP_E_NOTREADY;
    auto it = s.items.find(id);
    if (it == s.items.end()) {
        std::memset(buffer, 0, size);
        return static_cast<int32_t>(size);
    }
    size_t n = std::min<size_t>(size, it->second.size());
    std::memcpy(buffer, it->second.data(), n);
    return static_cast<int32_t>(it->second.size());
}

int32_t Bkup_pwrite(uint32_t id, const void* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return BKUP_E_PARAM;
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    const auto* p = static_cast<const uint8_t*>(buffer);
    Bytes bytes(p, p + size);
    auto it = s.items.find(id);
    if (it != s.items.end() && it->second == bytes) return static_cast<int32_t>(size);
    s.items[id] = bytes;
    return save_item_locked(s, id) ? static_cast<int32_t>(size) : BKUP_E_IO;
}

int32_t Bkup_mread(uint32_t id, void* buffer, uint32_t size) {
    if (buffer == nullptr) return BKUP_E_PARAM;
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (!usable(s)) return BKUP_E_NOTREADY;
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < size; ++i) {
        auto it = s.items.find(id + i * 0x100);
        out[i] = (it == s.items.end() || it->second.empty()) ? 0 : it->second[0];
    }
    return static_cast<int32_t>(size);
}

int32_t Bkup_flush(int32_t group, BkupCallback callback) {
    (void)group;
    uint32_t id;
    int32_t error;
    {
        Store& s = store();
        std::lock_guard<sys::Mutex> guard(s.mutex);
        if (!s.initialised) return BKUP_E_NOTREADY;
        // Every change is in the file when its write returns; the file is written here only
        // when the last change could not be (or was never) kept there.
        if (!s.appendable && !rewrite_locked(s)) error = BKUP_E_IO;
        else error = 0;
        id = s.next_request++;
    }
    complete_on_worker(callback, error, id);
    return static_cast<int32_t>(id);
}

void bkup_host_reload() {
    Store& s = store();
    std::unique_lock<sys::Mutex> lock(s.mutex);
    wait_fold_locked(s, lock);
    s.started = false;
    s.ran = false;
    s.initialised = false;
    s.forced.clear();
    load_locked(s);
}

int32_t bkup_host_peek(uint32_t id) {
    Store& s = store();
    std::unique_lock<sys::Mutex> lock(s.mutex);
    if (s.loaded) return item_value(s, id);
    lock.unlock();
    // Nothing loaded yet: the file as the next load would read it, and nothing made for it.
    // A scenario's check peeks at each key it names, before the machine loads anything: the
    // store of the last text read is kept, and a file that still reads the same takes it
    // instead of a load of its own (the seeds' items and the parse were a millisecond a key).
    struct Probe {
        sys::Mutex mutex;
        std::unique_ptr<Store> store;
        std::optional<std::string> text;  // what the store was loaded from; none: no file
    };
    static auto* const last = new Probe();  // outlives the machine's threads at exit
    std::string text;
    std::optional<std::string> now;
    if (read_file(sys::host_path("/nv/bkup.txt"), &text)) now = std::move(text);
    std::lock_guard<sys::Mutex> guard(last->mutex);
    if (last->store == nullptr || last->text != now) {
        last->store = std::make_unique<Store>();
        load_text_locked(*last->store, now ? &*now : nullptr);
        last->text = std::move(now);
    }
    return item_value(*last->store, id);
}

void bkup_host_force_read(uint32_t id, int32_t value, int32_t reads) {
    Store& s = store();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (reads <= 0) {
        s.forced.erase(id);
        return;
    }
    s.forced[id] = Forced{value, reads};
}

void bkup_host_settle() {
    Store& s = store();
    std::unique_lock<sys::Mutex> lock(s.mutex);
    wait_fold_locked(s, lock);
}

void bkup_host_skip_sync() { s_skipSync.store(true, std::memory_order_relaxed); }
