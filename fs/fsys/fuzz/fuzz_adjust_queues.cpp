// libFuzzer target: the adjustment queues' requests, as a service tool posts them to the file
// system's command thread (fs/fsys/fsys_adjcmd.cpp) on its System V request queue, with a
// FAT32 card in the VX slot, mounted (made with mkfs.fat at the start). The input is
// messages of a type byte (the message type is 1 + the byte), a 2-byte length (at most 1100:
// past a request's 1,026 bytes the thread cuts the text) and that many bytes of text: media
// checks, formats, media information, the JET requests and sequences, and anything else. A
// text of two bytes or more is a request and gets exactly one reply, in order, whose first
// two bytes are the request's command; a shorter one gets none. The replies must come
// within a minute of the PC's clock (the machine runs on virtual time).
//
// CAMERA_FUZZ_SEEDS=FOLDER adjust_fuzz writes the seeds (every command with the parameters
// the adjustment tool sends, adjcmd's layout) and ends.
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/msg.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/fsys.h"
#include "platform/bkup/bkup.h"
#include "platform/posix/posix.h"
#include "platform/posix/sysv_queue.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr key_t kRequestKey = 0x11010001, kReplyKey = 0x11010002;
constexpr size_t kLongestText = 1100;
int s_requests = -1, s_replies = -1;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "adjust_fuzz: %s\n", what);
    std::abort();
}

struct Message {
    long type;
    uint8_t text[kLongestText];
};

// The next reply; false when none came within a minute of the PC's clock. A request may
// wait behind a JET sequence's pauses (up to three of 32,767 s each) of the machine's time:
// the waits between the looks grow, so that the machine's time runs on to them quickly.
bool next_reply(Message* reply, ssize_t* size) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int64_t pause = 1000000;; pause = pause < 60 * sys::kNsPerSec ? 2 * pause : pause) {
        *size = posix::msgrcv(s_replies, reply, sizeof reply->text, 0, IPC_NOWAIT | MSG_NOERROR);
        if (*size >= 0) return true;
        if (errno != ENOMSG && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() > until) return false;
        sys::sleep_ns(pause);  // a wait of the machine's, so that its time goes on
    }
}

std::vector<uint8_t> request(uint16_t command, std::initializer_list<int16_t> params) {
    std::vector<uint8_t> text = {uint8_t(command), uint8_t(command >> 8)};
    for (int16_t p : params) {
        text.push_back(uint8_t(p));
        text.push_back(uint8_t(uint16_t(p) >> 8));
    }
    return text;
}

void add_message(std::vector<uint8_t>* input, uint8_t type, const std::vector<uint8_t>& text) {
    input->push_back(type);
    input->push_back(uint8_t(text.size()));
    input->push_back(uint8_t(text.size() >> 8));
    input->insert(input->end(), text.begin(), text.end());
}

void write_seeds(const std::string& folder) {
    const std::vector<std::vector<uint8_t>> requests = {
        request(1, {2}), request(1, {6}), request(2, {2, 0}), request(5, {2}), request(5, {6}), request(6, {0}),
        request(6, {1}), request(7, {}), request(8, {}), request(9, {}), request(10, {1, 1, 1, 1}), request(11, {}),
        request(2, {2, 7}), request(1, {}), request(77, {1, 2, 3, 4})};
    int n = 0;
    for (const auto& r : requests) {
        std::vector<uint8_t> input;
        add_message(&input, 0, r);
        fuzzkit::write_seed(folder, "request-" + std::to_string(n++) + ".bin", input);
    }
    std::vector<uint8_t> input;
    add_message(&input, 0, {1});  // too short to be a request
    add_message(&input, 4, request(5, {2}));
    add_message(&input, 0, std::vector<uint8_t>(1050, 0x05));  // longer than a request
    fuzzkit::write_seed(folder, "mixed.bin", input);
}

// A FAT32 card of 8 MiB in the VX slot, mounted in its driver and by Fsys.
void card() {
    const std::string image = sys::host_path("/media/vx.img", true);
    const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, 8 << 20) != 0) fail("cannot make the card image");
    ::close(fd);
    if (std::system(("mkfs.fat -F 32 '" + image + "' >/dev/null 2>&1").c_str()) != 0) fail("mkfs.fat failed");
    if (!sim::cardslot_insert(sim::CardKind::Vx, "vx.img").empty()) fail("the card does not go in");
    const int node = posix::open("/dev/vx-char", O_RDWR);
    uint8_t record[72] = {};
    if (node < 0 || posix::ioctl(node, sim::kVxMount, record) != 0) fail("the driver does not mount the card");
    posix::close(node);
    if (Fsys_Init() != 0) fail("Fsys does not start");
    char letter = 0;
    if (Fsys_Mount("/dev/vx", 0, &letter, nullptr) != 0) fail("Fsys does not mount the card");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("adjust-fuzz");
    // The cards and what the camera puts around them, as camera_main boots them (the
    // program takes camera_testkit_devices).
    testkit::fresh_machine("adjust-fuzz");
    static sys::AttachThread attach;
    if (Bkup_init() != 0 || Bkup_start() != 0) fail("the backup store does not start");
    card();  // Fsys_Init starts the queues' command thread
    s_requests = posix::msgget(posix::instance_key(kRequestKey), 0);
    s_replies = posix::msgget(posix::instance_key(kReplyKey), 0);
    if (s_requests < 0 || s_replies < 0) fail("the adjustment queues are not there");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size > 8192) return 0;
    std::vector<uint16_t> expected;  // the commands of the requests sent, in order
    for (size_t at = 0; at + 3 <= size;) {
        Message m{};
        m.type = 1 + data[at];
        size_t n = size_t(data[at + 1] | data[at + 2] << 8);
        at += 3;
        if (n > size - at) n = size - at;
        if (n > kLongestText) n = kLongestText;
        std::memcpy(m.text, data + at, n);
        at += n;
        if (posix::msgsnd(s_requests, &m, n, 0) != 0) fail("a request was not taken");
        if (n >= 2) expected.push_back(uint16_t(m.text[0] | m.text[1] << 8));
    }
    for (uint16_t command : expected) {
        Message reply{};
        ssize_t got = 0;
        if (!next_reply(&reply, &got)) fail("a request got no reply");
        if (got < 2 || uint16_t(reply.text[0] | reply.text[1] << 8) != command) fail("a reply is not its request's");
    }
    Message extra{};
    if (posix::msgrcv(s_replies, &extra, sizeof extra.text, 0, IPC_NOWAIT | MSG_NOERROR) >= 0)
        fail("a reply came that no request asked for");
    return 0;
}
