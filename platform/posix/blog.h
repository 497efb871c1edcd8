// "/dev/blog_<module>": binary log devices. Each write is one record, kept in
// $CAMERA_ROOT/dev/blog_<module> behind a 12-byte header {microseconds since start:
// 64 bits, record length: 32 bits, little-endian}, which the decoder in tools/ reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace posix {

constexpr uint32_t kBlogHeaderSize = 12;

void blog_install();

struct BlogRecord {
    uint64_t microseconds;
    std::vector<uint8_t> bytes;
};
// Reads the records of a log file (host path); stops at a truncated record.
std::vector<BlogRecord> blog_read_file(const std::string& host_path);

}  // namespace posix
