// "/dev/blog_<module>": binary log devices. Each write is one record, kept in
// $CAMERA_ROOT/dev/blog_<module> behind a 12-byte header {microseconds since start:
// 64 bits, record length: 32 bits, little-endian}, which the decoder in tools/ reads.
//
// The files grow across runs. The first open of a file in a run appends a run mark before
// the run's records: a header whose length word has kBlogRunMark set (the low bits the
// text's length), then the text "run of process <pid>, started <host time> UTC". The
// microseconds restart from the mark. Readers skip marks unless asked for them.
//
// A file keeps its bound as the device's log does: a record that would take it past
// kBlogFileLimit first drops its oldest records, down to half the limit, and what is kept
// starts with the mark of the run its first record belongs to (so each run in the file still
// starts with its mark; the run whose start was dropped starts later than it did).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posix {

constexpr uint32_t kBlogHeaderSize = 12;
constexpr uint32_t kBlogRunMark = 0x80000000;
// A record of the system is never longer; a longer length word is no record.
constexpr uint32_t kBlogMaxRecord = 1u << 20;
// The largest a log file grows (bytes, headers and marks included).
constexpr uint64_t kBlogFileLimit = uint64_t{8} << 20;

void blog_install();

struct BlogRecord {
    uint64_t microseconds;
    std::vector<uint8_t> bytes;  // a run mark: its text
    bool run_mark = false;
};
// Reads the records of a log file (host path), without the run marks; stops at a
// truncated record.
std::vector<BlogRecord> blog_read_file(const std::string& host_path);

// The whole reading of a file, for a decoder: the records with the run marks, and where
// the reading stopped when bytes are left that hold no whole record.
struct BlogFileRead {
    bool opened = false;               // false: the file cannot be read (errno in `error`)
    int error = 0;
    std::vector<BlogRecord> records;   // with the run marks
    uint64_t size = 0;                 // bytes in the file
    uint64_t read = 0;                 // where the whole records end; less than `size` when the rest is none
};
// From the record at byte `from` on (a reader that follows a growing log passes the last
// reading's `read`); from the start when the file is shorter than that (it dropped its oldest
// records since: `size` < `from` tells).
BlogFileRead blog_read_whole(const std::string& host_path, uint64_t from = 0);

}  // namespace posix
