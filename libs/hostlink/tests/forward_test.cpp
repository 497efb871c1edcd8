// Requests carried out elsewhere: the host process behind the FIFOs (a thread of the test
// here) and the companion over "/dev/ipcm" (a stand-in node that answers as a test sets).
#include <fcntl.h>
#include <sys/stat.h>

#include <deque>

#include "libs/hostlink/tests/service_fixture.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

using hltest::append;
using hltest::header;
using hltest::Response;

namespace {

// ---- the companion's end of the service messages ---------------------------------------------

struct Companion {
    sys::Mutex mutex;
    uint8_t start_code = 0;
    uint8_t execute_code = 0;
    bool hold_execute = false;   // the execute reply waits for release()
    uint32_t start_address = 0x10300000;
    uint32_t answer_address = 0x10380000;
    uint32_t answer_size = 0;
    std::vector<VarselIpcmMessage> messages;
};
Companion* g_companion = nullptr;

class CompanionDevice;
void companion_forget(CompanionDevice* device, class CompanionFile* file);

class CompanionFile : public posix::File {
public:
    explicit CompanionFile(CompanionDevice* device) : device_(device) {}
    int release() override {
        companion_forget(device_, this);
        return 0;
    }
    int ioctl(unsigned long request, void* argument) override {
        if (request != kIpcmConnect || argument == nullptr) return -EINVAL;
        const auto* words = static_cast<const uint32_t*>(argument);
        return words[0] == 0 && words[1] == 1 && words[2] == 0x1001 ? 0 : -EINVAL;
    }
    ssize_t write(const void* buffer, size_t length) override {
        if (length != sizeof(VarselIpcmMessage)) return -EINVAL;
        VarselIpcmMessage message{};
        std::memcpy(&message, buffer, sizeof message);
        VarselIpcmMessage reply{};
        reply.mode = message.mode;
        g_companion->mutex.lock();
        g_companion->messages.push_back(message);
        bool deferred = false;
        if (message.mode == kIpcmModeStart) {
            reply.result = g_companion->start_code;
            reply.words[0] = g_companion->start_address;
        } else if (message.mode == kIpcmModeExecute) {
            reply.result = g_companion->execute_code;
            reply.words[0] = g_companion->answer_address;
            reply.words[1] = g_companion->answer_size;
            deferred = g_companion->hold_execute;
        }
        g_companion->mutex.unlock();
        mutex_.lock();
        (deferred ? held_ : replies_).push_back(reply);
        mutex_.unlock();
        changed();
        return static_cast<ssize_t>(length);
    }
    ssize_t read(void* buffer, size_t length) override {
        mutex_.lock();
        if (replies_.empty() || length < sizeof(VarselIpcmMessage)) {
            mutex_.unlock();
            return -EAGAIN;
        }
        std::memcpy(buffer, &replies_.front(), sizeof(VarselIpcmMessage));
        replies_.pop_front();
        mutex_.unlock();
        changed();
        return sizeof(VarselIpcmMessage);
    }
    short poll_events() override {
        mutex_.lock();
        const bool readable = !replies_.empty();
        mutex_.unlock();
        return static_cast<short>(POLLOUT | (readable ? POLLIN : 0));
    }
    void release_held() {
        mutex_.lock();
        replies_.insert(replies_.end(), held_.begin(), held_.end());
        held_.clear();
        mutex_.unlock();
        changed();
    }

private:
    CompanionDevice* device_;
    sys::Mutex mutex_;
    std::deque<VarselIpcmMessage> replies_;
    std::deque<VarselIpcmMessage> held_;
};

class CompanionDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        auto file = std::make_unique<CompanionFile>(this);
        mutex.lock();
        files.push_back(file.get());
        mutex.unlock();
        *out = std::move(file);
        return 0;
    }
    void release_held() {
        mutex.lock();
        for (CompanionFile* f : files) f->release_held();
        mutex.unlock();
    }
    sys::Mutex mutex;
    std::vector<CompanionFile*> files;  // the open ones
};

void companion_forget(CompanionDevice* device, CompanionFile* file) {
    device->mutex.lock();
    std::erase(device->files, file);
    device->mutex.unlock();
}

// ---- the host process behind the FIFOs -----------------------------------------------------

struct FifoPeer {
    bool answer = true;
    uint8_t result = 0x01;
    uint32_t reply_length = 5;
    std::vector<HostCommunicationRecord> requests;
    sys::ThreadHandle thread = nullptr;
    std::atomic<bool> stop{false};
    int request_fd = -1;
};

void* fifo_peer(void* opaque) {
    auto* peer = static_cast<FifoPeer*>(opaque);
    while (!peer->stop.load()) {
        pollfd entry{peer->request_fd, POLLIN, 0};
        if (posix::poll(&entry, 1, 20) <= 0) continue;
        HostCommunicationRecord record{};
        if (posix::read(peer->request_fd, &record, sizeof record) != static_cast<ssize_t>(sizeof record)) continue;
        peer->requests.push_back(record);
        if (!peer->answer) continue;
        record.result = peer->result;
        record.length = peer->reply_length;
        for (uint32_t i = 0; i < sizeof record.data; ++i) record.data[i] = static_cast<uint8_t>(0xC0 + i);
        const int fd = posix::open(kVarselHostResponseFifo, O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            (void)posix::write_fifo(fd, &record, sizeof record);
            posix::close(fd);
        }
    }
    return nullptr;
}

class VarselForward : public hltest::Service {
protected:
    void SetUp() override {
        hltest::Service::SetUp();
        static auto* device = new CompanionDevice();
        device_ = device;
        g_companion = &companion_;
        posix::register_node("/dev/ipcm", device);
    }
    void TearDown() override {
        if (peer_.thread != nullptr) {
            peer_.stop = true;
            sys::thread_join(peer_.thread);
            posix::close(peer_.request_fd);
        }
        hltest::Service::TearDown();
    }
    void start_peer() {
        posix::mkdir("/tmp", 0755);
        posix::mkdir("/tmp/fifo", 0755);
        ASSERT_EQ(posix::mkfifo(kVarselHostRequestFifo, 0600), 0);
        ASSERT_EQ(posix::mkfifo(kVarselHostResponseFifo, 0600), 0);
        // Read and write: the peer's own writer end keeps the FIFO from reporting a hang-up
        // between the service's requests, which would wake its poll at once, again and again.
        peer_.request_fd = posix::open(kVarselHostRequestFifo, O_RDWR | O_NONBLOCK);
        ASSERT_GE(peer_.request_fd, 0);
        sys::ThreadAttr attr;
        attr.name = "fifo peer";
        ASSERT_EQ(sys::thread_create(&peer_.thread, attr, fifo_peer, &peer_), 0);
    }
    static std::vector<uint8_t> test_mode(size_t parameters) {
        std::vector<uint8_t> p;
        append(&p, CommandCodeType{0x01, 0, 0x0203});
        for (size_t i = 0; i < parameters; ++i) p.push_back(static_cast<uint8_t>(i + 1));
        return p;
    }
    // An AV memory request: subfunction 0x10, the dump record, then `data`.
    static std::vector<uint8_t> av_memory(uint32_t address, uint32_t size, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> p;
        append(&p, MemoryDumpType{address, size});
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }

    Companion companion_;
    CompanionDevice* device_ = nullptr;
    FifoPeer peer_;
};

}  // namespace

TEST_F(VarselForward, AFifoRequestCarriesItsParametersAndAnswersWithTheReply) {
    start_peer();
    Response r = exchange(header(0xFF00, 24), test_mode(20));
    EXPECT_EQ(r.header.status, 0x01);
    ASSERT_EQ(r.data.size(), 5u);
    EXPECT_EQ(r.data[0], 0xC0);
    EXPECT_EQ(r.data[4], 0xC4);
    ASSERT_EQ(peer_.requests.size(), 1u);
    EXPECT_EQ(peer_.requests[0].function_code, 0xFF00);
    EXPECT_EQ(peer_.requests[0].length, 20u);
    EXPECT_EQ(peer_.requests[0].command_code.code, 0x0203);
    EXPECT_EQ(peer_.requests[0].data[19], 20);

    // Adjust module 0x37 has no library: its entry 3 is the host process.
    std::vector<uint8_t> adjust;
    append(&adjust, CommandCodeType{0x37, 0, 0x0042});
    peer_.result = 0x07;
    r = exchange(header(0x0040, 4), adjust);
    EXPECT_EQ(r.header.status, 0x07);
    ASSERT_EQ(peer_.requests.size(), 2u);
    EXPECT_EQ(peer_.requests[1].command_code.module, 0x37);
    EXPECT_EQ(peer_.requests[1].length, 0u);
}

TEST_F(VarselForward, ASilentPeerFailsAfterThirtySeconds) {
    start_peer();
    peer_.answer = false;
    const int64_t before = sys::monotonic_ns();
    Response r = exchange(header(0xFF00, 8), test_mode(4));
    const int64_t waited = sys::monotonic_ns() - before;
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(r.header.length, 0u);
    EXPECT_GE(waited, 30 * sys::kNsPerSec);
    EXPECT_LT(waited, 31 * sys::kNsPerSec);
    ASSERT_EQ(peer_.requests.size(), 1u);
    // The service goes on: the peer answers the next one.
    peer_.answer = true;
    EXPECT_EQ(exchange(header(0xFF00, 4), test_mode(0)).header.status, 0x01);
}

TEST_F(VarselForward, TooManyParametersOrATooLongReplyFail) {
    start_peer();
    Response r = exchange(header(0xFF00, 4 + 129), test_mode(129));
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(r.header.length, 0u);
    EXPECT_TRUE(peer_.requests.empty());
    peer_.reply_length = 129;
    r = exchange(header(0xFF00, 4), test_mode(0));
    EXPECT_EQ(r.header.status, VARSEL_FAILED);
    EXPECT_EQ(r.header.length, 0u);
    peer_.reply_length = 128;
    r = exchange(header(0xFF00, 4), test_mode(0));
    EXPECT_EQ(r.header.status, 0x01);
    EXPECT_EQ(r.data.size(), 128u);
}

TEST_F(VarselForward, AnAvTransactionStagesItsRecordAndPayloadAndSendsTheAnswer) {
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};
    auto* answer = static_cast<uint8_t*>(hw::ram_ptr(companion_.answer_address, 16));
    for (int i = 0; i < 16; ++i) answer[i] = static_cast<uint8_t>(0xA0 + i);
    companion_.answer_size = 16;
    for (uint8_t code : {uint8_t{0}, VARSEL_PROCESS_FAILED}) {
        companion_.execute_code = code;
        companion_.messages.clear();
        Response r = exchange(header(0xFF03, 8 + 6, 0x10), av_memory(0x12345678, 6, data));
        EXPECT_EQ(r.header.status, code);
        ASSERT_EQ(r.data.size(), 16u);
        EXPECT_EQ(0, std::memcmp(r.data.data(), answer, 16));
        // Start, execute, end.
        ASSERT_TRUE(hltest::wait_until([&] { return companion_.messages.size() == 3; }));
        EXPECT_EQ(companion_.messages[0].mode, kIpcmModeStart);
        EXPECT_EQ(companion_.messages[1].mode, kIpcmModeExecute);
        EXPECT_EQ(companion_.messages[2].mode, kIpcmModeEnd);
        const auto* start = reinterpret_cast<const uint8_t*>(&companion_.messages[0]);
        EXPECT_EQ(start[10], 0x10);
        uint32_t word = 0;
        std::memcpy(&word, start + 12, 4);
        EXPECT_EQ(word, 0x12345678u);
        const auto* staged = static_cast<const uint8_t*>(hw::ram_ptr(companion_.start_address, 14));
        std::memcpy(&word, staged, 4);
        EXPECT_EQ(word, 0x12345678u);
        std::memcpy(&word, staged + 4, 4);
        EXPECT_EQ(word, (6u << 16) | 0x2000u | 0x10u);
        EXPECT_EQ(0, std::memcmp(staged + 8, data.data(), 6));
    }
}

TEST_F(VarselForward, ARefusedStartAnswersItsCodeAndDropsThePayload) {
    companion_.start_code = 5;
    Response r = exchange(header(0xFF03, 8 + 6, 0x10), av_memory(0, 6, {9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(r.header.status, 5);
    EXPECT_EQ(r.header.length, 0u);
    // A buffer the companion names outside the RAM: nothing is staged, invalid.
    companion_.start_code = 0;
    companion_.start_address = 0x08000000;
    r = exchange(header(0xFF03, 8 + 6, 0x10), av_memory(0, 6, {9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(r.header.status, VARSEL_INVALID);
    companion_.start_address = 0x10300000;
    companion_.answer_address = 0x30000000;
    companion_.answer_size = 16;
    r = exchange(header(0xFF03, 8, 0x10), av_memory(0, 6, {}));
    EXPECT_EQ(r.header.status, VARSEL_INVALID);
    EXPECT_EQ(r.header.length, 0u);
    EXPECT_EQ(usb_host_pending(), 0u);
}

TEST_F(VarselForward, TheCompanionIsHeldByOneTransactionAtATime) {
    companion_.answer_size = 4;
    // A multi-frame transaction holds the resource between its frames: a second is refused.
    const uint32_t total = kVarselFrameLimit + 100;
    std::vector<uint8_t> first = av_memory(0, total - 8, std::vector<uint8_t>(kVarselFrameLimit - 8, 1));
    VarselPacket h = header(0xFF03, total, 0x10, 9);
    send(h, first);
    ASSERT_TRUE(hltest::wait_until([] { return varsel_parked_transfers() == 1; }));
    Response r = exchange(header(0xFF03, 8, 0x10), av_memory(0, 4, {}));
    EXPECT_EQ(r.header.status, VARSEL_BUSY);
    h.length = 100;
    send(h, std::vector<uint8_t>(100, 2));
    r = receive();
    EXPECT_EQ(r.header.status, 0);
    EXPECT_EQ(r.header.handler_id, 9);
    EXPECT_EQ(r.data.size(), 4u);

    // The transaction has ended once the companion has its end message.
    ASSERT_TRUE(hltest::wait_until([&] {
        companion_.mutex.lock();
        const bool ended = companion_.messages.back().mode == kIpcmModeEnd;
        companion_.mutex.unlock();
        return ended;
    }));
    sys::sleep_ns(sys::kNsPerSec / 10);  // and the command that sent it has gone
    // A single-frame one makes the second wait until it has ended.
    companion_.hold_execute = true;
    send(header(0xFF03, 8, 0x10, 0), av_memory(1, 4, {}));
    ASSERT_TRUE(hltest::wait_until([&] {
        companion_.mutex.lock();
        const bool executing = !companion_.messages.empty() && companion_.messages.back().mode == kIpcmModeExecute;
        companion_.mutex.unlock();
        return executing;
    }));
    send(header(0xFF03, 8, 0x10, 0), av_memory(2, 4, {}));
    sys::sleep_ns(sys::kNsPerSec);
    EXPECT_EQ(usb_host_pending(), 0u);
    companion_.hold_execute = false;
    device_->release_held();
    r = receive();
    EXPECT_EQ(r.header.status, 0);
    r = receive();
    EXPECT_EQ(r.header.status, 0);
    EXPECT_EQ(r.data.size(), 4u);
    bool waited = false;
    for (const auto& record : testkit::blog("/dev/blog_varsel")) waited |= record.bytes[2] == VarselLog::kResourceWait;
    EXPECT_TRUE(waited);
}
