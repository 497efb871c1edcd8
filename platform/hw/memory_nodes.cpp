/*
 * Serves physical memory through file operations. Each open gives a MemoryFile with its own
 * position, while all of them work on the one RAM mapping, so bytes written through one show in
 * the others. mmap returns RAM's existing logical address or a register window; read and write
 * copy at the position and advance it.
 */
#include "platform/hw/memory_nodes.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace hw {

namespace {

class MemoryFile : public posix::File {
public:
    explicit MemoryFile(bool registers) : registers_(registers) {}

    void* mmap(size_t length, int, int, off_t offset, int* error) override {
        // These bounds keep the cast below from wrapping: offset 0x110000000 would otherwise
        // become 0x10000000, the start of RAM.
        if (offset < 0 || offset > 0xffffffffLL || length == 0) {
            *error = EINVAL;
            return nullptr;
        }
        auto phys = static_cast<uint32_t>(offset);
        if (void* p = ram_ptr(phys, length)) return p;
        if (registers_) {
            if (volatile void* w = register_window(phys, length)) return const_cast<void*>(w);
        }
        *error = ENXIO;
        return nullptr;
    }

    off_t lseek(off_t offset, int whence) override {
        // The position is not checked here; ram_at refuses one outside RAM at the next transfer.
        if (whence == SEEK_SET) position_ = offset;
        else if (whence == SEEK_CUR) position_ += offset;
        else return -EINVAL;
        return position_;
    }

    ssize_t read(void* buffer, size_t length) override {
        void* p = ram_at(length);
        // A transfer is whole or fails: 4 bytes at 0x2ffffffe would run past RAM's end at
        // 0x30000000, so nothing is copied and position_ stays.
        if (p == nullptr) return -EFAULT;
        std::memcpy(buffer, p, length);
        position_ += static_cast<off_t>(length);
        return static_cast<ssize_t>(length);
    }

    ssize_t write(const void* buffer, size_t length) override {
        void* p = ram_at(length);
        if (p == nullptr) return -EFAULT;
        std::memcpy(p, buffer, length);
        position_ += static_cast<off_t>(length);
        return static_cast<ssize_t>(length);
    }

private:
    // Register pages give null here even when registers_ is set, so only mmap reaches them.
    void* ram_at(size_t length) {
        if (position_ < 0 || position_ > 0xffffffffLL) return nullptr;
        return ram_ptr(static_cast<uint32_t>(position_), length);
    }
    bool registers_;
    off_t position_ = 0;
};

class MemoryDevice : public posix::Device {
public:
    explicit MemoryDevice(bool registers) : registers_(registers) {}
    int open(int, std::unique_ptr<posix::File>* out) override {
        if (!ram_ready()) return -ENODEV;
        *out = std::make_unique<MemoryFile>(registers_);
        return 0;
    }

private:
    bool registers_;
};

}  // namespace

void install_memory_nodes() {
    // Never destroyed: task threads may still map memory while the process exits.
    static auto* mem = new MemoryDevice(true);
    static auto* stream = new MemoryDevice(false);  // the media core's shared stream memory
    posix::register_node("/dev/mem", mem);
    posix::register_node("/dev/stream", stream);
}

}  // namespace hw
