// The camera's PTP responder as a PC reaches it over PTP/IP on the loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/ptp/tests/ptp_host_case.h"
#include "platform/usb/ptpip.h"

namespace ptpip_test {

struct Packet {
    uint32_t type = 0;
    std::vector<uint8_t> payload;
};

int connect_to(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
void send_packet(int fd, uint32_t type, std::vector<uint8_t> payload) {
    std::vector<uint8_t> p(8);
    uint8_t* at = pfw_put32(p.data(), uint32_t(8 + payload.size()));
    pfw_put32(at, type);
    p.insert(p.end(), payload.begin(), payload.end());
    ASSERT_EQ(::send(fd, p.data(), p.size(), MSG_NOSIGNAL), ssize_t(p.size()));
}
bool recv_all(int fd, uint8_t* at, size_t n) {
    while (n > 0) {
        ssize_t got = ::recv(fd, at, n, 0);
        if (got <= 0) return false;
        at += got;
        n -= size_t(got);
    }
    return true;
}
Packet read_packet(int fd) {
    Packet p;
    uint8_t head[8];
    if (!recv_all(fd, head, 8)) return p;
    const uint8_t* at = head;
    uint32_t length = pfw_get32(&at);
    p.type = pfw_get32(&at);
    p.payload.resize(length - 8);
    if (!recv_all(fd, p.payload.data(), p.payload.size())) p.type = 0;
    return p;
}
std::vector<uint8_t> words(std::vector<uint32_t> w) {
    std::vector<uint8_t> v(4 * w.size());
    uint8_t* at = v.data();
    for (uint32_t x : w) at = pfw_put32(at, x);
    return v;
}

class PtpIp : public ::testing::Test {
protected:
    void SetUp() override {
        ptp_host_case::loopback_wire();
        start_bridge();
    }
    void start_bridge() {
        int context = 0;
        ASSERT_EQ(ptp_dsc_Start(&context), 0);
        ASSERT_EQ(ptpip_listen(0, &port_), 0);
        connect_pc();
    }
    // A PC's two connections, opened and initialised as a PC does.
    void connect_pc() {
        open_command_connection();
        event_ = connect_to(port_);
        ASSERT_GE(event_, 0);
        send_packet(event_, 3, words({1}));
        EXPECT_EQ(read_packet(event_).type, 4u);
    }
    void open_command_connection() {
        cmd_ = connect_to(port_);
        ASSERT_GE(cmd_, 0);
        std::vector<uint8_t> init(16, 0xAA);
        for (char c : std::string("pc")) {
            init.push_back(uint8_t(c));
            init.push_back(0);
        }
        init.insert(init.end(), {0, 0, 0, 0, 1, 0});
        send_packet(cmd_, 1, init);
        Packet ack = read_packet(cmd_);
        ASSERT_EQ(ack.type, 2u);
        ASSERT_GE(ack.payload.size(), 20u);
    }
    void disconnect_pc() {
        for (int* fd : {&cmd_, &event_}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }
    void TearDown() override {
        if (cmd_ >= 0) ::close(cmd_);
        if (event_ >= 0) ::close(event_);
        ptpip_close();
        ptp_dsc_ClearStorages();  // the card the case reported
        ptp_dsc_Stop();
    }
    // An operation: the data of its data phase and the response code.
    // `answered`: the transaction the response names.
    uint16_t operate(uint16_t code, std::vector<uint32_t> params, std::vector<uint8_t>* data = nullptr,
                     uint32_t* answered = nullptr) {
        std::vector<uint8_t> r = words({1});
        r.push_back(uint8_t(code));
        r.push_back(uint8_t(code >> 8));
        std::vector<uint8_t> rest = words({++tid_});
        r.insert(r.end(), rest.begin(), rest.end());
        rest = words(params);
        r.insert(r.end(), rest.begin(), rest.end());
        send_packet(cmd_, 6, r);
        for (;;) {
            Packet p = read_packet(cmd_);
            if (p.type == 0) return 0;
            if (p.type == 7) {
                if (answered != nullptr && p.payload.size() >= 6) {
                    const uint8_t* at = p.payload.data() + 2;
                    *answered = pfw_get32(&at);
                }
                return uint16_t(p.payload[0] | p.payload[1] << 8);
            }
            if ((p.type == 10 || p.type == 12) && data != nullptr) {
                data->insert(data->end(), p.payload.begin() + 4, p.payload.end());
            }
        }
    }
    void a_pc_session();
    uint16_t port_ = 0;
    int cmd_ = -1, event_ = -1;
    uint32_t tid_ = 0;
};

std::string ptp_string(const uint8_t** at) {
    uint8_t n = pfw_get8(at);
    std::string s;
    for (uint8_t i = 0; i < n; ++i) {
        uint16_t u = pfw_get16(at);
        if (u != 0) s.push_back(char(u));
    }
    return s;
}

// The PC's session: DeviceInfo, a refused operation, a second OpenSession, a card.
void PtpIp::a_pc_session() {
    EXPECT_EQ(operate(0x1002, {1}), 0x2001);
    std::vector<uint8_t> d;
    ASSERT_EQ(operate(0x1001, {}, &d), 0x2001);
    const uint8_t* at = d.data() + 8;
    ASSERT_GT(d.size(), 100u);
    EXPECT_EQ(ptp_string(&at), "");
    at += 2;
    EXPECT_EQ(pfw_get32(&at), 13u);
    at += 13 * 2;
    at += 4 + 3 * 2 + 4 + 4 + 4 + 2 * 2;
    EXPECT_EQ(ptp_string(&at), "Qiru Corporation");
    EXPECT_EQ(ptp_string(&at), "Qiru Digital Still Camera");
    // An operation this camera refuses comes back as its response code, and the next works.
    EXPECT_EQ(operate(0x9001, {}), 0x2005);
    EXPECT_EQ(operate(0x1002, {2}), 0x201E);
    uint32_t number = 0;
    ASSERT_EQ(PTP_SendEvent(0x4004, 1, &number), 0);
    Packet e = read_packet(event_);
    ASSERT_EQ(e.type, 8u);
    at = e.payload.data();
    EXPECT_EQ(pfw_get16(&at), 0x4004);
    at += 4;
    EXPECT_EQ(pfw_get32(&at), 0x00010001u);
    std::vector<uint8_t> ids;
    ASSERT_EQ(operate(0x1004, {}, &ids), 0x2001);
    EXPECT_EQ(ids.size(), 8u);
}

TEST_F(PtpIp, APcOpensASessionReadsTheDeviceInfoAndHearsOfACard) { a_pc_session(); }

// A PC whose command connection ends before it opens its event connection (after its init,
// or after an operation it sent too early) leaves the bridge to the next PC, whose
// connections the bridge takes as its own.
TEST_F(PtpIp, APcThatNeverOpensItsEventConnectionLeavesTheBridgeToTheNext) {
    disconnect_pc();
    for (bool operation_first : {false, true}) {
        open_command_connection();
        if (operation_first) send_packet(cmd_, 6, {1, 0, 0, 0, 0x02, 0x10, 1, 0, 0, 0, 1, 0, 0, 0});  // OpenSession
        disconnect_pc();
        connect_pc();
        tid_ = 0;
        EXPECT_EQ(operate(0x1002, {1}), 0x2001) << operation_first;
        EXPECT_EQ(operate(0x1003, {}), 0x2001) << operation_first;
        disconnect_pc();
    }
}

// While a PC's connection is served the bridge is busy; once the PC has closed it (after a
// whole session, or after its command connection alone), the bridge ends it, its pumps
// joined, and is idle until the next PC, whom it serves.
TEST_F(PtpIp, TheBridgeIsIdleOnceItsPcHasClosedItsConnections) {
    auto idle_within_5s = [] {
        for (int ms = 0; ms < 5000; ++ms) {
            if (ptpip_idle()) return true;
            ::usleep(1000);  // real time: the PC's clock, as its socket reads' limits are
        }
        return false;
    };
    const struct {
        const char* what;
        bool event_connection;
    } rows[] = {{"a whole session", true}, {"a command connection alone", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        disconnect_pc();
        ASSERT_TRUE(idle_within_5s());
        if (row.event_connection) {
            connect_pc();
            tid_ = 0;
            EXPECT_EQ(operate(0x1002, {1}), 0x2001);
        } else {
            open_command_connection();
        }
        EXPECT_FALSE(ptpip_idle()) << "the PC's connection is served";
        if (row.event_connection) {
            EXPECT_EQ(operate(0x1003, {}), 0x2001);
        }
        disconnect_pc();
        EXPECT_TRUE(idle_within_5s()) << "the closed connection is ended";
    }
    connect_pc();
    tid_ = 0;
    EXPECT_EQ(operate(0x1002, {1}), 0x2001) << "the next PC";
}

// A PC's End Data with no data in it and no Start Data before it reaches the camera as an
// empty transfer where it waits for a command: the camera takes the next command and
// answers it, in the same session and in the next PC's.
TEST_F(PtpIp, AnEmptyEndDataBeforeAnyCommandLeavesTheNextOneAnswered) {
    send_packet(cmd_, 12, words({1}));  // End Data: the transaction id alone
    EXPECT_EQ(operate(0x1002, {1}), 0x2001);
    send_packet(cmd_, 12, words({2}));
    EXPECT_EQ(operate(0x1003, {}), 0x2001);
    send_packet(cmd_, 12, words({3}));
    disconnect_pc();
    connect_pc();
    tid_ = 0;
    EXPECT_EQ(operate(0x1002, {1}), 0x2001) << "the next PC";
    EXPECT_EQ(operate(0x1003, {}), 0x2001) << "the next PC";
}

// A PC that sends operations without waiting for their answers and goes leaves the camera
// with commands it had not taken yet; the next PC's session starts with none of them: its
// own operations get their own answers.
TEST_F(PtpIp, OperationsAPcLeftUnansweredAreNotAnsweredToTheNextPc) {
    auto request = [](uint16_t code, uint32_t transaction, std::vector<uint32_t> params) {
        std::vector<uint8_t> r = words({1});
        r.push_back(uint8_t(code));
        r.push_back(uint8_t(code >> 8));
        std::vector<uint8_t> rest = words({transaction});
        r.insert(r.end(), rest.begin(), rest.end());
        rest = words(params);
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    };
    send_packet(cmd_, 6, request(0x1002, 1, {1}));
    for (uint32_t t = 2; t < 12; ++t) send_packet(cmd_, 6, request(t % 2 == 0 ? 0x1004 : 0x1001, t, {}));
    disconnect_pc();
    connect_pc();
    tid_ = 0;
    EXPECT_EQ(operate(0x1002, {1}), 0x2001);
    std::vector<uint8_t> d;
    EXPECT_EQ(operate(0x1001, {}, &d), 0x2001);
    EXPECT_GT(d.size(), 100u) << "the device information";
    EXPECT_EQ(operate(0x1003, {}), 0x2001);
}

// A PC that queues many operations without waiting for their answers and goes leaves most of
// them still on their way to the camera when its connections close; they go with its
// session. The next PC's operations get their own answers: each response carries the
// transaction of the operation it answers, the first the next PC's OpenSession.
TEST_F(PtpIp, CommandsAPcLeftQueuedGoWithItsSession) {
    auto request = [](uint16_t code, uint32_t transaction) {
        std::vector<uint8_t> r = words({1});
        r.push_back(uint8_t(code));
        r.push_back(uint8_t(code >> 8));
        std::vector<uint8_t> rest = words({transaction});
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    };
    const struct {
        const char* what;
        uint32_t left;
    } rows[] = {{"a few", 8}, {"many", 600}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        tid_ = 0;
        ASSERT_EQ(operate(0x1002, {1}), 0x2001);
        // Transactions far from the next PC's own: an answer to one of them is told apart.
        for (uint32_t t = 0; t < row.left; ++t) send_packet(cmd_, 6, request(0x1001, 0x5000 + t));
        disconnect_pc();
        connect_pc();
        tid_ = 0;
        uint32_t answered = 0;
        EXPECT_EQ(operate(0x1002, {1}, nullptr, &answered), 0x2001);
        EXPECT_EQ(answered, 1u) << "the OpenSession's own transaction";
        EXPECT_EQ(operate(0x1003, {}, nullptr, &answered), 0x2001);
        EXPECT_EQ(answered, 2u) << "the CloseSession's own transaction";
        disconnect_pc();
        connect_pc();
    }
}

// A signal that comes to a thread blocked in a socket call ends the call early when its
// handler does not restart calls (a fuzzer's alarm is such a handler): that is no PC going.
// The bridge's thread is sent one at each of its waits, once the host shows it blocked there
// (asleep outside the platform's own waits): for a PC, for a command connection's init, for
// the event connection, for the next operation. Each wait goes on, and the PC is served.
std::string task_file(pid_t task, const char* name) {
    std::ifstream in("/proc/self/task/" + std::to_string(task) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
// The bridge's thread, once it is the only one of its name (a thread it has just made has its
// name until it names itself).
pid_t bridge_task() {
    for (int tries = 0; tries < 2000; ++tries) {
        pid_t found = -1;
        int named = 0;
        if (DIR* tasks = ::opendir("/proc/self/task")) {
            while (dirent* e = ::readdir(tasks)) {
                if (e->d_name[0] == '.') continue;
                const pid_t task = pid_t(std::atoi(e->d_name));
                if (task_file(task, "comm") == "ptpip_accept\n") {
                    found = task;
                    named++;
                }
            }
            ::closedir(tasks);
        }
        if (named == 1) return found;
        ::usleep(1000);  // real time: the host's threads
    }
    return -1;
}
// Once `task` sleeps in the host's kernel, and not in a futex (the platform's waits, a turn),
// the signal; false when it never did within 5 s.
bool interrupt_when_blocked(pid_t task) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        const std::string stat = task_file(task, "stat"), wchan = task_file(task, "wchan");
        const size_t end = stat.rfind(')');
        const bool sleeping = end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
        if (sleeping && wchan.find("futex") == std::string::npos) {
            ::usleep(20000);  // real time: the host's thread, settled in its call
            if (task_file(task, "wchan") == wchan) return ::syscall(SYS_tgkill, ::getpid(), task, SIGUSR2) == 0;
        }
        ::usleep(1000);  // real time: another thread's state, as the host shows it
    }
    return false;
}
void no_restart(int) {}

TEST_F(PtpIp, ASignalInTheBridgesWaitsEndsNoneOfThem) {
    struct sigaction action {}, kept {};
    action.sa_handler = no_restart;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    ASSERT_EQ(::sigaction(SIGUSR2, &action, &kept), 0);
    const pid_t bridge = bridge_task();
    ASSERT_GT(bridge, 0);
    tid_ = 0;
    {
        SCOPED_TRACE("waiting for the next operation");
        EXPECT_EQ(operate(0x1002, {1}), 0x2001);
        EXPECT_TRUE(interrupt_when_blocked(bridge));
        EXPECT_EQ(operate(0x1003, {}), 0x2001);
    }
    disconnect_pc();
    {
        SCOPED_TRACE("waiting for a PC");
        for (int ms = 0; ms < 5000 && !ptpip_idle(); ++ms) ::usleep(1000);  // real time: the PC's clock
        EXPECT_TRUE(interrupt_when_blocked(bridge));
    }
    {
        SCOPED_TRACE("waiting for the init");
        cmd_ = connect_to(port_);
        ASSERT_GE(cmd_, 0);
        EXPECT_TRUE(interrupt_when_blocked(bridge));
        std::vector<uint8_t> init(16, 0xAA);
        init.insert(init.end(), {'p', 0, 'c', 0, 0, 0, 0, 0, 1, 0});
        send_packet(cmd_, 1, init);
        EXPECT_EQ(read_packet(cmd_).type, 2u);
    }
    {
        SCOPED_TRACE("waiting for the event connection");
        EXPECT_TRUE(interrupt_when_blocked(bridge));
        event_ = connect_to(port_);
        ASSERT_GE(event_, 0);
        send_packet(event_, 3, words({1}));
        EXPECT_EQ(read_packet(event_).type, 4u);
    }
    tid_ = 0;
    EXPECT_EQ(operate(0x1002, {1}), 0x2001) << "the PC's session";
    EXPECT_EQ(operate(0x1003, {}), 0x2001);
    ::sigaction(SIGUSR2, &kept, nullptr);
}

// The same PC through the still-image function: the bridge plays the host on the USB wire.
class PtpIpUsb : public PtpIp {
protected:
    void SetUp() override {
        ptp_host_case::usb_wire_up();
        start_bridge();
    }
    void TearDown() override {
        PtpIp::TearDown();
        ptp_host_case::usb_wire_down();
    }
};

TEST_F(PtpIpUsb, APcOpensASessionReadsTheDeviceInfoAndHearsOfACard) {
    using klib::usb::bytes_moved;
    const uint64_t in = bytes_moved(klib::usb::kBulkIn), out = bytes_moved(klib::usb::kBulkOut),
                   events = bytes_moved(klib::usb::kIntIn);
    a_pc_session();
    // All of it crossed the still-image function's endpoints: five commands out, their
    // responses and the device information (over 100 bytes) in, the StoreAdded event.
    EXPECT_EQ(bytes_moved(klib::usb::kBulkOut) - out, 2u * 16 + 3u * 12);
    EXPECT_GE(bytes_moved(klib::usb::kBulkIn) - in, 5u * 12 + 12 + 100);
    EXPECT_EQ(bytes_moved(klib::usb::kIntIn) - events, 16u);
}

}  // namespace ptpip_test
