// The update buffer area: the reserved memory named by the memory-map descriptor page,
// mapped through "/dev/mem" and carved into the response buffer and the pool of 64 KiB
// buffers.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "libs/fwrenew/updater.h"
#include "platform/bytes/byte_order.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace Updater {

void BufferContainer::Free() {
    if (owner_ != nullptr) owner_->Push(this);
}

BaseQueue::BaseQueue() {
    head_.SetPrevious(&head_);
    head_.SetNext(&tail_);
    tail_.SetPrevious(&head_);
    tail_.SetNext(&tail_);
}

BaseQueue::~BaseQueue() {
    BaseContainer* c = head_.GetNext();
    while (c != &tail_) {
        BaseContainer* next = c->GetNext();
        delete c;
        c = next;
    }
}

BufferContainer* BaseQueue::GetAndPop() {
    BaseContainer* c = head_.GetNext();
    BaseContainer* next = c->GetNext();
    head_.SetNext(next);
    next->SetPrevious(&head_);
    c->SetPrevious(nullptr);
    c->SetNext(nullptr);
    return static_cast<BufferContainer*>(c);
}

void BaseQueue::Push(BufferContainer* c) {
    if (c == nullptr) return;
    BaseContainer* last = tail_.GetPrevious();
    c->SetPrevious(last);
    c->SetNext(&tail_);
    last->SetNext(c);
    tail_.SetPrevious(c);
}

BufferContainer* FreeBufferQueue::GetAndPop() {
    mutex_.lock();
    BufferContainer* c = empty() ? nullptr : BaseQueue::GetAndPop();
    mutex_.unlock();
    return c;
}

void FreeBufferQueue::Push(BufferContainer* c) {
    mutex_.lock();
    // A container already linked (given back twice) is not linked again.
    if (c != nullptr && c->GetNext() == nullptr) BaseQueue::Push(c);
    mutex_.unlock();
}

namespace {

// One word of the descriptor page; false when the page cannot be read.
bool read_descriptor_word(uint32_t offset, uint32_t* value) {
    int fd = posix::open("/dev/mem", O_RDONLY);
    if (fd < 0) return false;
    void* page = posix::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, kMemoryMapPhys);
    bool ok = page != MAP_FAILED && page != nullptr;
    if (ok) {
        *value = ByteOrder_ReadLE32(static_cast<const uint8_t*>(page) + offset);
        posix::munmap(page, 4096);
    }
    posix::close(fd);
    return ok;
}

}  // namespace

void BufferManager::Initialize() {
    constexpr const char* kUnit = "BufferManager";
    fd_ = posix::open("/dev/mem", O_RDWR);
    if (fd_ < 0) {
        UPD_LOG_ERROR_S(UpdaterAPI::ERROR_MEMORY_OPEN, kUnit, "/dev/mem");
        throw ApiException(UpdaterAPI::ERROR_MEMORY_OPEN, 0);
    }
    if (!read_descriptor_word(kAreaStartOffset, &start_) || !read_descriptor_word(kAreaLengthOffset, &length_)) {
        UPD_THROW(UpdaterAPI::ERROR_MEMORY_OPEN, kUnit);
    }
    long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) page = 4096;
    auto page_size = static_cast<uint32_t>(page);
    if (start_ % page_size != 0 || length_ % page_size != 0 || length_ == 0) {
        UPD_LOG_ERROR_D(UpdaterAPI::ERROR_MEMORY_OPEN, kUnit, start_);
        length_ = 0;
        throw ApiException(UpdaterAPI::ERROR_MEMORY_OPEN, 0);
    }
    void* map = posix::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, start_);
    if (map == MAP_FAILED || map == nullptr) {
        length_ = 0;
        UPD_THROW(UpdaterAPI::ERROR_MEMORY_MAP, kUnit);
    }
    map_ = map;
    // The area starts cleared. Mapped from the machine's RAM, its pages go back as zeros (a
    // page never written stays untouched) instead of each being written here.
    if (hw::ram_phys(map_) != start_ || !hw::ram_zero(start_, length_)) std::memset(map_, 0, length_);
    uint32_t first = (kResponseBufferSize + page_size - 1) / page_size * page_size;
    if (length_ < first || (length_ - first) / kPoolBufferSize < 3) UPD_THROW(UpdaterAPI::ERROR_MEMORY_SIZE, kUnit);
    response_ = new BufferContainer(nullptr);
    response_->data = static_cast<uint8_t*>(map_);
    response_->size = kResponseBufferSize;
    queue_ = new FreeBufferQueue;
    for (uint64_t offset = first; offset + kPoolBufferSize <= length_; offset += kPoolBufferSize) {
        auto* c = new BufferContainer(queue_);
        c->data = static_cast<uint8_t*>(map_) + offset;
        c->size = kPoolBufferSize;
        queue_->Push(c);
    }
}

void BufferManager::Finalize() {
    if (map_ != nullptr) {
        if (posix::munmap(map_, length_) != 0) UPD_LOG_ERROR(UpdaterAPI::ERROR_MEMORY_MAP, "BufferManager");
        map_ = nullptr;
    }
    length_ = 0;
    if (fd_ >= 0) {
        posix::close(fd_);
        fd_ = -1;
    }
    delete response_;
    response_ = nullptr;
    delete queue_;
    queue_ = nullptr;
}

}  // namespace Updater
