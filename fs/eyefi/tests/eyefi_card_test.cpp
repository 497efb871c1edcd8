// The wireless-card layer against the simulated wireless SD card: a card mounted through
// Fsys, its control files, the requests and answers behind the file system, failed mode,
// the worker and its log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fs/eyefi/eyefi.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/wireless.h"
#include "sim/testkit/testkit.h"

namespace eyefi_card_test {

constexpr int64_t kMs = 1000000;

// A wireless SD card with a fresh FAT16 volume, mounted as drive B.
void wireless_card(const char* name, const sim::WirelessCardControls& controls = sim::WirelessCardControls{},
                   const std::string& mkfs_options = "", uint64_t mib = 64) {
    fsystest::machine(name);
    fsystest::fat_image("eyefi.img", 16, mib, mkfs_options);
    sim::CardProfile profile;
    profile.kind = sim::CardKind::Sd;
    profile.erase_sectors = 8192;
    profile.wireless = true;
    fsystest::insert(sim::CardKind::Sd, "eyefi.img", &profile);
    sim::wireless_set_controls(controls);
    fsystest::init_fsys();
    ASSERT_EQ(fsystest::mount("/dev/mmca", FSYS_MOUNT_LETTER('B')), 'B');
}

std::vector<uint8_t> command_bytes() {
    std::vector<uint8_t> out;
    for (const sim::WirelessRequest& r : sim::wireless_requests()) out.push_back(r.bytes[0]);
    return out;
}

struct StateSeen {
    sys::Mutex lock;
    std::vector<int32_t> states;
    std::vector<int64_t> at;
};

void note_state(int32_t state, void* user) {
    auto* seen = static_cast<StateSeen*>(user);
    std::lock_guard<sys::Mutex> guard(seen->lock);
    seen->states.push_back(state);
    seen->at.push_back(sys::monotonic_ns());
}

std::vector<uint32_t> log_codes() {
    std::vector<uint32_t> codes;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_network")) {
        uint32_t code = 0;
        if (r.bytes.size() == 8) std::memcpy(&code, r.bytes.data(), 4);
        codes.push_back(code);
    }
    return codes;
}

TEST(EyeFiCard, OpeningMakesTheFourControlFilesAndWaitsTwoSecondsBeforeTheFirstRequest) {
    wireless_card("eyefi-open");
    sys::AttachThread attach;
    int64_t t0 = sys::monotonic_ns();
    EyeFiCard* card = nullptr;
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    ASSERT_NE(card, nullptr);
    for (const char* name : {"B:/EyeFi/REQM", "B:/EyeFi/REQC", "B:/EyeFi/RSPM", "B:/EyeFi/RSPC"}) {
        FsysStat st;
        ASSERT_EQ(Fsys_Stat(name, &st), 0) << name;
        EXPECT_EQ(st.size, EYEFI_CONTROL_FILE_SIZE) << name;
    }
    std::vector<sim::WirelessRequest> requests = sim::wireless_requests();
    ASSERT_EQ(requests.size(), 1u) << "a version-4 card's version record holds its capability";
    EXPECT_EQ(requests[0].bytes, (std::vector<uint8_t>{'o', 255}));
    EXPECT_GE(requests[0].at_ns - t0, 2000 * kMs);
    EXPECT_LT(requests[0].at_ns - t0, 2100 * kMs);
    EXPECT_EQ(EyeFi_IsUploadCapable(card), 1);
    EXPECT_EQ(EyeFi_CardVersion(card->card), 4);

    // The header of the request: the sequence, then the FAT date and time, big-endian.
    std::vector<uint8_t> reqc = fsystest::read_file("B:/EyeFi/REQC");
    ASSERT_EQ(reqc.size(), EYEFI_CONTROL_FILE_SIZE);
    uint32_t sequence;
    std::memcpy(&sequence, reqc.data(), 4);
    EXPECT_EQ(sequence, requests[0].sequence);
    uint16_t date = uint16_t(reqc[4] << 8 | reqc[5]);
    EXPECT_EQ(date >> 9, 2025 - 1980) << "virtual time starts in 2025";
    std::vector<uint8_t> reqm = fsystest::read_file("B:/EyeFi/REQM");
    ASSERT_EQ(reqm.size(), EYEFI_CONTROL_FILE_SIZE);
    EXPECT_EQ(reqm[0], 'o') << "a two-byte request stays in place";
    EXPECT_EQ(reqm[1], 255);
    EXPECT_EQ(std::count(reqm.begin() + 2, reqm.end(), 0), int(EYEFI_CONTROL_FILE_SIZE - 2));

    EyeFiCard* second = nullptr;
    EXPECT_EQ(EyeFi_Open(&second, "B:"), 1) << "one handle at a time";
    EXPECT_EQ(EyeFi_Close(card), 0);
    EXPECT_EQ(EyeFi_Close(card), 1) << "nothing open any more";

    // Opened again, the files are there: no wait, the same files.
    t0 = sys::monotonic_ns();
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    EXPECT_LT(sim::wireless_requests().back().at_ns - t0, 500 * kMs);
    EXPECT_EQ(EyeFi_Close(card), 0);

    std::vector<uint32_t> codes = log_codes();
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], 0u) << "the log opened, with its descriptor";
    EXPECT_EQ(codes[1], 73u) << "the second open refused";
    EXPECT_EQ(codes[2], 1u);

    ASSERT_EQ(Fsys_Unmount('B', 0), 0);
    std::string out;
    EXPECT_EQ(fsystest::fsck(fsystest::media("eyefi.img"), false, &out), 0) << out;
    std::string mdir;
    EXPECT_EQ(fsystest::run(fsystest::mtools(fsystest::media("eyefi.img")) + "mdir -b x:/EyeFi", &mdir), 0);
    for (const char* name : {"REQM", "REQC", "RSPM", "RSPC"}) EXPECT_NE(mdir.find(name), std::string::npos) << mdir;
}

TEST(EyeFiCard, TheCardVersionDecidesTheCapabilityAndWhatIsAsked) {
    struct Case {
        uint8_t version;
        uint8_t capability;          // the card's own
        uint8_t expected;            // the handle's
        std::vector<uint8_t> asked;  // parameters read at open
    };
    const Case cases[] = {
        {2, 0x10, 1, {255}},
        {3, 0x00, 17, {255}},
        {4, 0x10, 0x10, {255}},
        {5, 0x00, 5, {255, 15}},
    };
    wireless_card("eyefi-version");
    sys::AttachThread attach;
    for (const Case& c : cases) {
        sim::WirelessCardControls k;
        k.version = c.version;
        k.capability = c.capability;
        sim::wireless_set_controls(k);
        size_t before = sim::wireless_requests().size();
        if (c.version == 5) {
            // A version record without its capability byte: the card is asked for it.
            k.answer_override = {1, 5};
            sim::wireless_set_controls(k);
        }
        EyeFiCard* card = nullptr;
        if (c.version == 5) {
            // The override answers every request alike, so parameter 15 gets {1, 5} too.
            ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
            EXPECT_EQ(card->capability, 5);
        } else {
            ASSERT_EQ(EyeFi_Open(&card, "B:"), 0) << int(c.version);
            EXPECT_EQ(card->capability, c.expected) << int(c.version);
        }
        std::vector<sim::WirelessRequest> seen = sim::wireless_requests();
        std::vector<uint8_t> asked;
        for (size_t i = before; i < seen.size(); ++i) asked.push_back(seen[i].bytes[1]);
        EXPECT_EQ(asked, c.asked) << int(c.version);
        // Parameter 10 is asked only from version 3, 16 only from version 4.
        uint8_t value[8];
        uint32_t capacity = sizeof value;
        ASSERT_EQ(EyeFi_CmdReadParam(card->card, EYEFI_PARAM_UPLOAD, value, &capacity), 0);
        if (c.version < 3) { EXPECT_EQ(value[0], 1); }
        EXPECT_EQ(sim::wireless_requests().size(), seen.size() + (c.version < 3 ? 0u : 1u));
        ASSERT_EQ(EyeFi_Close(card), 0);
    }
}

TEST(EyeFiCard, ASilentCardFailsAfterTenSecondsAndIsNotTouchedAgain) {
    sim::WirelessCardControls silent;
    silent.silent = true;
    wireless_card("eyefi-silent", silent);
    sys::AttachThread attach;
    int64_t t0 = sys::monotonic_ns();
    EyeFiCard* card = nullptr;
    EXPECT_EQ(EyeFi_Open(&card, "B:"), 3);
    EXPECT_EQ(card, nullptr);
    if (card != nullptr) { EXPECT_EQ(EyeFi_Close(card), 0); }
    int64_t waited = sys::monotonic_ns() - t0 - 2000 * kMs;
    EXPECT_GE(waited, 10000 * kMs);
    EXPECT_LT(waited, 10300 * kMs);

    // A card that goes quiet after its open: the first request fails after its poll, then
    // every command answers its failed-mode default without touching the card.
    sim::wireless_set_controls(sim::WirelessCardControls{});
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    sim::wireless_set_controls(silent);
    EXPECT_EQ(EyeFi_SetUpload(card, 0), 2);
    EXPECT_EQ(EyeFi_FailedMode(card->card), 1);
    size_t requests = sim::wireless_requests().size();
    sim::wireless_take_write_count();
    EXPECT_EQ(EyeFi_SetUpload(card, 1), 2);
    uint8_t flag = 9;
    EXPECT_EQ(EyeFi_GetParam5(card, &flag), 2);
    EXPECT_EQ(EyeFi_CmdStatus(card->card), EYEFI_CMD_FAILED_MODE);
    StateSeen seen;
    ASSERT_EQ(EyeFi_StartWorker(card, note_state, &seen), 0);
    sys::sleep_ns(10500 * kMs);
    ASSERT_EQ(EyeFi_StopWorker(card), 0);
    ASSERT_EQ(seen.states.size(), 1u);
    EXPECT_EQ(seen.states[0], EYEFI_STATE_FAILED_MODE);
    EXPECT_EQ(sim::wireless_requests().size(), requests);
    EXPECT_EQ(sim::wireless_take_write_count(), 0u) << "nothing written in failed mode";
    EXPECT_EQ(EyeFi_Close(card), 0);
}

TEST(EyeFiCard, TheWorkerReportsEachPollsStateAndStopsWhenAsked) {
    wireless_card("eyefi-worker");
    sys::AttachThread attach;
    EyeFiCard* card = nullptr;
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    struct Step {
        uint8_t status, param11;
        int32_t state;
        int64_t next_ms;  // the poll period after it
    };
    const Step steps[] = {{0, 0, 0, 10000}, {0, 1, 1, 15000}, {2, 0, 2, 15000}, {5, 1, 3, 30000},
                          {4, 0, 4, 30000}, {6, 0, 5, 10000}, {9, 0, 6, 10000}};
    StateSeen seen;
    int64_t t0 = sys::monotonic_ns();
    sim::WirelessCardControls k;
    k.status = steps[0].status;
    k.param11 = steps[0].param11;
    sim::wireless_set_controls(k);
    ASSERT_EQ(EyeFi_StartWorker(card, note_state, &seen), 0);
    EXPECT_EQ(EyeFi_StartWorker(card, note_state, &seen), 1) << "one worker";
    EXPECT_EQ(EyeFi_IsWorkerRunning(card), 1);
    size_t before = sim::wireless_requests().size();
    EXPECT_EQ(EyeFi_SetUpload(card, 0), 1) << "the worker alone talks to the card";
    EXPECT_EQ(EyeFi_Close(card), 1) << "refused while the worker runs";
    EXPECT_EQ(sim::wireless_requests().size(), before);
    int64_t due = t0 + 10000 * kMs;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        // Each poll reads parameter 11, then the status.
        sys::sleep_until_ns(due + 500 * kMs);
        {
            std::lock_guard<sys::Mutex> guard(seen.lock);
            ASSERT_EQ(seen.states.size(), i + 1);
            EXPECT_EQ(seen.states[i], steps[i].state) << i;
            EXPECT_GE(seen.at[i], due) << i;
        }
        due = seen.at[i] + steps[i].next_ms * kMs;
        if (i + 1 < sizeof steps / sizeof steps[0]) {
            k.status = steps[i + 1].status;
            k.param11 = steps[i + 1].param11;
            sim::wireless_set_controls(k);
        }
    }
    EXPECT_EQ(EyeFi_StopWorker(card), 0);
    EXPECT_EQ(EyeFi_StopWorker(card), 1);
    EXPECT_EQ(EyeFi_IsWorkerRunning(card), 0);
    std::vector<uint8_t> commands = command_bytes();
    EXPECT_EQ(std::vector<uint8_t>(commands.end() - 4, commands.end()), (std::vector<uint8_t>{'o', 's', 'o', 's'}));
    std::vector<uint32_t> states;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_network")) {
        uint32_t rec[2];
        if (r.bytes.size() != 8) continue;
        std::memcpy(rec, r.bytes.data(), 8);
        if (rec[0] == 2) states.push_back(rec[1]);
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    // With the worker stopped the upload can be switched: parameter 10 := 1 for "on".
    EXPECT_EQ(EyeFi_SetUpload(card, 0), 0);
    EXPECT_EQ(sim::wireless_written_param(EYEFI_PARAM_UPLOAD), 1);
    EXPECT_EQ(EyeFi_SetUpload(card, 1), 0);
    EXPECT_EQ(sim::wireless_written_param(EYEFI_PARAM_UPLOAD), 0);
    EXPECT_EQ(EyeFi_Close(card), 0);
}

TEST(EyeFiCard, AnAnswerWrittenBehindTheFileSystemIsNeverHiddenByACachedSector) {
    wireless_card("eyefi-cache");
    sys::AttachThread attach;
    EyeFiCard* card = nullptr;
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    sim::WirelessCardControls k;
    for (uint8_t status : {3, 5, 1}) {
        // The file system holds the answer file's first sector from a small read (which
        // goes through its sector cache): the old sequence.
        FsysFileHandle h = 0;
        ASSERT_EQ(Fsys_Open("B:/EyeFi/RSPC", &h, FSYS_OPEN_READ), 0);
        uint8_t head[4];
        ASSERT_EQ(Fsys_Read(h, head, 4), 4);
        ASSERT_EQ(Fsys_Close(h), 0);
        k.status = status;
        k.answer_on_read = status;  // the answer appears on that poll
        sim::wireless_set_controls(k);
        int64_t t0 = sys::monotonic_ns();
        EXPECT_EQ(EyeFi_CmdStatus(card->card), status);
        // Polls 30 ms apart until the answer is there.
        EXPECT_GE(sys::monotonic_ns() - t0, int64_t(status - 1) * 30 * kMs);
        EXPECT_LT(sys::monotonic_ns() - t0, int64_t(status) * 30 * kMs + 20 * kMs);
        uint32_t echoed;
        std::vector<uint8_t> rspc = fsystest::read_file("B:/EyeFi/RSPC");
        ASSERT_GE(rspc.size(), 4u);
        std::memcpy(&echoed, rspc.data(), 4);
        EXPECT_EQ(echoed, sim::wireless_requests().back().sequence);
    }
    std::vector<sim::WirelessRequest> r = sim::wireless_requests();
    for (size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].sequence, r[i - 1].sequence + 1);
    EXPECT_EQ(EyeFi_FailedMode(card->card), 0);
    EXPECT_EQ(EyeFi_Close(card), 0);
}

// Sets the size of a control file's directory entry in the card image (as a computer
// that shortened the file would), leaving its clusters where they are.
void set_entry_size(const std::string& image, const char* short_name, uint32_t size) {
    int fd = ::open(image.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> chunk(1 << 20);
    bool done = false;
    for (off_t at = 0; !done; at += off_t(chunk.size())) {
        ssize_t n = ::pread(fd, chunk.data(), chunk.size(), at);
        if (n <= 0) break;
        for (ssize_t e = 0; e + 32 <= n; e += 32) {
            if (std::memcmp(&chunk[size_t(e)], short_name, 11) != 0 || (chunk[size_t(e) + 11] & 0x18) != 0) continue;
            uint8_t le[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
            ASSERT_EQ(::pwrite(fd, le, 4, at + e + 28), 4);
            done = true;
            break;
        }
    }
    ::close(fd);
    ASSERT_TRUE(done) << short_name;
}

// "RSPM" shortened to 5 bytes from outside, on a volume of 32 KiB clusters where the
// control file keeps its one cluster: the card still writes its whole answer there, but
// the camera reads only the five bytes, and the version record is cut. The read is a
// failure, not a network address of zeros past the file's end.
TEST(EyeFiCard, AShortenedResponseFileIsAFailedReadNotAnAnswer) {
    wireless_card("eyefi-short-rspm", sim::WirelessCardControls{}, "-s 64", 512);
    sys::AttachThread attach;
    EyeFiCard* card = nullptr;
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    ASSERT_EQ(EyeFi_Close(card), 0);
    ASSERT_EQ(Fsys_Unmount('B', 0), 0);
    set_entry_size(fsystest::media("eyefi.img"), "RSPM       ", 5);
    ASSERT_EQ(fsystest::mount("/dev/mmca", FSYS_MOUNT_LETTER('B')), 'B');
    size_t before = log_codes().size();
    EXPECT_EQ(EyeFi_Open(&card, "B:"), 3);
    EXPECT_EQ(card, nullptr);
    if (card != nullptr) { EXPECT_EQ(EyeFi_Close(card), 0); }
    std::vector<uint32_t> codes = log_codes();
    ASSERT_GT(codes.size(), before);
    EXPECT_NE(std::find(codes.begin() + long(before), codes.end(), 94u), codes.end()) << "the RSPM read failed";
    EXPECT_EQ(EyeFi_FailedMode(nullptr), 0);
}

TEST(EyeFiCard, AHostileAnswerIsCutToTheCallersBuffer) {
    wireless_card("eyefi-hostile");
    sys::AttachThread attach;
    EyeFiCard* card = nullptr;
    ASSERT_EQ(EyeFi_Open(&card, "B:"), 0);
    sim::WirelessCardControls k;
    // A length byte past what the caller can hold.
    k.answer_override = std::vector<uint8_t>(300, 0xEE);
    k.answer_override[0] = 255;
    sim::wireless_set_controls(k);
    uint8_t value[16];
    uint32_t capacity = sizeof value;
    EXPECT_EQ(EyeFi_CmdReadParam(card->card, 14, value, &capacity), EYEFI_CMD_FAILED);
    EXPECT_EQ(capacity, sizeof value);
    // A list that claims 255 records of 34 bytes: only what fits the caller's table.
    EyeFiRecord records[3];
    EXPECT_EQ(EyeFi_CmdListRecords(card->card, records, 3), 3);
    EXPECT_EQ(records[2].flags & 0x80, 0x80);
    EXPECT_EQ(std::strlen(records[0].name), 32u);
    char names[2][33];
    EXPECT_EQ(EyeFi_CmdListNames(card->card, names, 2), 2);
    EXPECT_EQ(names[1][32], '\0');
    // Parameter 14 of 1-20 bytes gets two zero bytes; a value that just fits is copied
    // without a terminator past the buffer.
    k.answer_override = {3, 'a', 'b', 'c'};
    sim::wireless_set_controls(k);
    uint8_t five[5] = {9, 9, 9, 9, 9};
    capacity = sizeof five;
    EXPECT_EQ(EyeFi_CmdReadParam(card->card, 14, five, &capacity), 0);
    EXPECT_EQ(capacity, 5u);
    EXPECT_EQ(std::memcmp(five, "abc\0\0", 5), 0);
    const char* keys[2] = {"alpha", "beta"};
    uint8_t out[2] = {};
    k.answer_override = {2, 7, 8};
    sim::wireless_set_controls(k);
    EXPECT_EQ(EyeFi_CmdQuery(card->card, "net", keys, 2, out), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    const char* too_long[1] = {"thirteenchars"};
    EXPECT_EQ(EyeFi_CmdQuery(card->card, "net", too_long, 1, out), EYEFI_CMD_FAILED) << "a key under 13 characters";
    EXPECT_EQ(EyeFi_CmdAddEntry(card->card, "home", std::string(400, 'k').c_str(), "text"), 0) << "the key cut to 255";
    std::vector<sim::WirelessRequest> r = sim::wireless_requests();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[r.size() - 2].bytes[0], 'O') << "parameter 6 first takes the text";
    EXPECT_EQ(r.back().bytes[0], 't');
    EXPECT_EQ(r.back().bytes[34], 255);
    EXPECT_EQ(EyeFi_CmdStatus(nullptr), EYEFI_CMD_FAILED);
    EXPECT_EQ(EyeFi_Close(card), 0);
    EXPECT_EQ(EyeFi_Close(nullptr), 1);
    EXPECT_EQ(EyeFi_Open(nullptr, "B:"), 1);
    EXPECT_EQ(EyeFi_Open(&card, nullptr), 1) << "no drive path";
}

}  // namespace eyefi_card_test
