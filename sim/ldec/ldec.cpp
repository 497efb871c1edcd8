#include "sim/ldec/ldec.h"

#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "gui/port/port.h"
#include "platform/posix/posix.h"

namespace sim {

namespace {

std::atomic<uint32_t> s_requests{0};
std::atomic<uint32_t> s_failures{0};

// Unpacks the whole request; -EIO for data that is corrupt, ends early or does not fit.
int decompress(const LdecRequest& r) {
    if (r.source_length <= 0 || r.destination_capacity <= 0) return -EINVAL;
    if (r.source == nullptr || r.destination == nullptr) return -EFAULT;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return -ENOMEM;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(r.source));
    z.avail_in = static_cast<uInt>(r.source_length);
    z.next_out = static_cast<Bytef*>(r.destination);
    z.avail_out = static_cast<uInt>(r.destination_capacity);
    int rc = inflate(&z, Z_FINISH);
    bool filled = z.avail_out == 0;
    inflateEnd(&z);
    return rc == Z_STREAM_END && filled ? 0 : -EIO;
}

class LdecFile : public posix::File {
public:
    int ioctl(unsigned long request, void* argument) override {
        if (request != LDEC_IOC_DECOMPRESS) return -ENOTTY;
        if (argument == nullptr) return -EFAULT;
        s_requests++;
        int rc = decompress(*static_cast<const LdecRequest*>(argument));
        if (rc != 0) s_failures++;
        return rc;
    }
};

class LdecDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<LdecFile>();
        return 0;
    }
};

}  // namespace

void ldec_install() {
    static LdecDevice* device = new LdecDevice();  // registered for the whole process
    s_requests = 0;
    s_failures = 0;
    posix::register_node("/dev/ldec", device);
}

uint32_t ldec_requests() { return s_requests; }
uint32_t ldec_failures() { return s_failures; }

}  // namespace sim
