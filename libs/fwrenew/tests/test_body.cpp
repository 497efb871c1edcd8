// A firmware body library as a firmware image carries it: it writes the rest of the stream
// to "/var/updater/firmware.bin" of the machine and counts what it wrote in
// "/var/updater/firmware.done". A header whose model is 0x0BAD0000 makes Run fail.
#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "libs/fwrenew/updater_body.h"
#include "platform/posix/posix.h"

namespace {

class TestBody : public Updater::UpdaterBody {
public:
    explicit TestBody(uint32_t model) : model_(model) {}
    bool Run(Updater::RingBuffer* ring, Updater::CallbackInterface*) override {
        if (model_ == 0x0BAD0000) return false;
        int fd = posix::open("/var/updater/firmware.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        uint64_t total = 0;
        uint8_t chunk[8192];
        while (!stop_.load()) {
            uint32_t n = ring->Read(chunk, sizeof chunk);
            if (n == 0) break;
            if (posix::write(fd, chunk, n) != static_cast<ssize_t>(n)) break;
            total += n;
        }
        posix::close(fd);
        bool whole = ring->IsEnd() && !stop_.load();
        int done = posix::open("/var/updater/firmware.done", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (done >= 0) {
            char text[32];
            int length = std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(total));
            posix::write(done, text, static_cast<size_t>(length));
            posix::close(done);
        }
        return whole;
    }
    void Stop() override { stop_.store(true); }

private:
    uint32_t model_;
    std::atomic<bool> stop_{false};
};

}  // namespace

extern "C" Updater::UpdaterBody* GetBody(bool, int32_t, const UpdaterAPI::firmware_information_t::information* info) {
    return new TestBody(info != nullptr ? info->model : 0);
}

extern "C" void ReleaseBody(Updater::UpdaterBody* body) { delete body; }
