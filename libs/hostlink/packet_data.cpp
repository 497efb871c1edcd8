// The payload objects: memory (or physical memory), a file read for sending, a file or
// plug-in descriptor written as bytes arrive, and the sink that drops a payload.
#include <fcntl.h>

#include "libs/hostlink/hostlink_internal.h"

void PacketData::Put(const void* data, unsigned count, void* (*copy)(void*, const void*, size_t)) {
    // Only as much as the object takes at its position: a record never lands past it.
    if (GetBufferSize() < count) return;
    copy(GetBuffer(), data, count);
    Advance(count);
}

// ---- MemoryData -------------------------------------------------------------------------------

MemoryData::MemoryData(VarselIo io, uint8_t* address, uint32_t length, VarselDeallocator deallocator)
    : io_(io), begin_(address), position_(0), length_(length), deallocator_(deallocator) {}

uint32_t MemoryData::GetSize() const { return varsel_is_receive(io_) ? position_ : length_; }

bool MemoryData::IsHealthy() const {
    if (varsel_is_physical(io_)) return true;
    return !(begin_ == nullptr && length_ != 0);
}

uint8_t* MemoryData::GetBuffer() {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(begin_) + position_);
}

bool MemoryData::Advance(unsigned n) {
    position_ += n;
    return true;
}

void MemoryData::Release() {
    if (deallocator_ == nullptr || begin_ == nullptr) return;
    deallocator_(begin_);
    deallocator_ = nullptr;
    begin_ = nullptr;
    position_ = length_ = 0;
}

// ---- ReadDeviceData -------------------------------------------------------------------------------

ReadDeviceData::ReadDeviceData(const char* path, int flags, uint32_t buffer_size)
    : device_(path, flags), buffer_(buffer_size, 0) {
    if (device_.is_open()) refill();
}

bool ReadDeviceData::refill() {
    current_ = 0;
    const ssize_t n = device_.read(buffer_.data(), buffer_.size());
    if (n < 0) {
        available_ = 0;
        device_.close();
        return false;
    }
    available_ = static_cast<int>(n);
    return true;
}

uint32_t ReadDeviceData::GetSize() const { return static_cast<uint32_t>(device_.size()); }

bool ReadDeviceData::Advance(unsigned n) {
    if (n == GetBufferSize()) return refill();
    current_ += n;
    available_ -= static_cast<int>(n);
    return true;
}

// ---- WriteDeviceData ------------------------------------------------------------------------------------

WriteDeviceData::WriteDeviceData(const char* path, int flags, uint32_t buffer_size)
    : device_(path, flags), buffer_(buffer_size, 0) {}

WriteDeviceData::WriteDeviceData(int descriptor, int (*close_function)(int), uint32_t buffer_size)
    : buffer_(buffer_size, 0), close_function_(close_function) {
    device_.attach(descriptor);
}

uint32_t WriteDeviceData::GetSize() const { return static_cast<uint32_t>(device_.size()); }

bool WriteDeviceData::Advance(unsigned n) {
    if (n > buffer_.size()) n = static_cast<unsigned>(buffer_.size());
    unsigned done = 0;
    while (device_.is_open() && done < n) {
        const ssize_t written = device_.write(buffer_.data() + done, n - done);
        if (written <= 0) {
            // The rest of the payload is dropped; the stream stays in step with the host.
            Release();
            break;
        }
        done += static_cast<unsigned>(written);
    }
    return true;
}

void WriteDeviceData::Release() {
    if (close_function_ != nullptr) {
        int (*close_function)(int) = close_function_;
        close_function_ = nullptr;
        if (device_.is_open()) close_function(device_.detach());
        return;
    }
    device_.close();
}

// ---- NoAction's sink -------------------------------------------------------------------------------------

namespace {
uint8_t* discard_buffer() {
    static auto* buffer = new uint8_t[kVarselDataArea]();
    return buffer;
}
}  // namespace

NoAction::DiscardRecvData::DiscardRecvData() { discard_buffer(); }

uint8_t* NoAction::DiscardRecvData::GetBuffer() { return discard_buffer(); }
