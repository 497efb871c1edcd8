#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"

namespace {

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        sys::set_time_mode(sys::TimeMode::Virtual);
        root = std::filesystem::temp_directory_path() / ("bkup-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        sys::set_root(root.string());
        bkup_host_reload();
    }
    void TearDown() override {
        bkup_host_settle();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(Backup, NotUsableBeforeStartThenSeeded) {
    EXPECT_LT(Bkup_read(0x1100000), 0);
    EXPECT_LT(Bkup_start(), 0);  // start needs init first
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x1100000), 0);
    EXPECT_EQ(Bkup_read(0x1108A00), 10);
    // Wider seeds read back least significant byte first: still play's picture limits.
    EXPECT_EQ(Bkup_read(0x110f000), 8192);
    EXPECT_EQ(Bkup_read(0x110d200), 2848);
}

// The body's key-bit layout has one default, the same before the store runs (what the
// simulated companion scans with at boot) and after (what the application decodes).
TEST_F(Backup, TheKeyLayoutHasOneDefaultBeforeAndAfterStart) {
    EXPECT_EQ(Bkup_default(0x1120400), 1);
    EXPECT_LT(Bkup_read(0x1120400), 0);
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x1120400), Bkup_default(0x1120400));
    EXPECT_EQ(Bkup_default(0x7777700), 0);
}

// The shut-off stops the store after its last flush, before the suspend, and the wake-up's
// services read it before the mode task starts it again: a stopped store keeps answering
// reads from its image (it refused them: every setting the wake-up read came back as 255),
// and takes no change until it is started. Only its end makes it unreadable, until an init
// and a start.
TEST_F(Backup, AStoppedStoreAnswersReadsAndTakesChangesOnlyOnceStartedAgain) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(Bkup_write(0x2103500, 7), 0);
    ASSERT_EQ(Bkup_stop(), 0);
    EXPECT_LT(Bkup_stop(), 0) << "stopped once";
    ASSERT_EQ(Bkup_init(), 0) << "a session's init while stopped";
    EXPECT_EQ(Bkup_read(0x2103500), 7);
    uint8_t byte = 0;
    EXPECT_EQ(Bkup_pread(0x2103500, &byte, 1), 1);
    EXPECT_EQ(byte, 7);
    byte = 0;
    EXPECT_EQ(Bkup_mread(0x2103500, &byte, 1), 1);
    EXPECT_EQ(byte, 7);
    EXPECT_EQ(Bkup_write(0x2103500, 3), BKUP_E_NOTREADY);
    const uint8_t two[2] = {9, 8};
    EXPECT_EQ(Bkup_pwrite(0x0300100, two, 2), BKUP_E_NOTREADY);
    EXPECT_EQ(Bkup_read(0x2103500), 7) << "nothing changed while stopped";
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_write(0x2103500, 3), 0);
    EXPECT_EQ(Bkup_read(0x2103500), 3);
    ASSERT_EQ(Bkup_final(), 0);
    EXPECT_EQ(Bkup_read(0x2103500), BKUP_E_NOTREADY);
    EXPECT_EQ(Bkup_pread(0x2103500, &byte, 1), BKUP_E_NOTREADY);
    ASSERT_EQ(Bkup_init(), 0);
    EXPECT_EQ(Bkup_read(0x2103500), BKUP_E_NOTREADY) << "not started since its init";
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x2103500), 3);
}

TEST_F(Backup, ItemsSurviveARestartInTheirWidth) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_write(0x2130200, 0x04), 0);
    EXPECT_EQ(Bkup_write(0x0212E000, 0xFFFF), 0);
    const uint8_t block[3] = {1, 2, 3};
    EXPECT_EQ(Bkup_pwrite(0x0300000, block, 3), 3);
    bkup_host_reload();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x2130200), 4);
    EXPECT_EQ(Bkup_read(0x0212E000), 0xFFFF);
    uint8_t out[8] = {};
    EXPECT_EQ(Bkup_pread(0x0300000, out, sizeof out), 3);
    EXPECT_EQ(out[2], 3);
    uint8_t bytes[2] = {};
    EXPECT_EQ(Bkup_mread(0x1108A00, bytes, 2), 2);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 1);
}

TEST_F(Backup, ForcedReadsRunOutThenTheItemShows) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    bkup_host_force_read(0x1100000, 1, 3);
    EXPECT_EQ(Bkup_read(0x1100000), 1);
    EXPECT_EQ(Bkup_read(0x1100000), 1);
    EXPECT_EQ(Bkup_read(0x1100000), 1);
    EXPECT_EQ(Bkup_read(0x1100000), 0);
}

std::string nv_file() { return sys::host_path("/nv/bkup.txt"); }

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void start_store() {
    bkup_host_reload();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
}

// An item's bytes and length as the store gives them ("" for an item it does not hold).
std::string item_of(uint32_t id) {
    uint8_t buf[16] = {};
    int32_t n = Bkup_pread(id, buf, sizeof buf);
    return n < 0 ? "error" : std::to_string(n) + ":" + std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
}

const uint32_t kWatched[] = {0x2130200, 0x0212E000, 0x0300000, 0x1108A00, 0x0400100};

std::vector<std::string> watched_items() {
    std::vector<std::string> out;
    for (uint32_t id : kWatched) out.push_back(item_of(id));
    return out;
}

// A crash or power loss at any point of a change: the file cut after any byte of what the
// change wrote, its tail left as zeros by the medium, or one byte of it read back wrong. The store must read back either
// the image before the change or, with the change whole, the image after it; and a store
// started on such a file must keep its next changes.
TEST_F(Backup, AChangeCutAtAnyByteReadsBackTheImageBeforeIt) {
    start_store();
    ASSERT_EQ(Bkup_write(0x2130200, 1), 0);  // the first change writes the whole file
    const std::vector<std::function<void()>> changes = {
        [] { EXPECT_EQ(Bkup_write(0x2130200, 0x04), 0); },
        [] { EXPECT_EQ(Bkup_write(0x0212E000, 0xFFFF), 0); },  // a new, wider item
        [] { EXPECT_EQ(Bkup_write(0x0212E000, 0x12), 0); },    // keeps its two bytes
        [] {
            const uint8_t block[3] = {1, 2, 0x0A};  // a byte that is a newline
            EXPECT_EQ(Bkup_pwrite(0x0300000, block, 3), 3);
        },
        [] { EXPECT_EQ(Bkup_write(0x1108A00, 0), 0); },  // a seeded item changed
    };
    for (size_t c = 0; c < changes.size(); ++c) {
        SCOPED_TRACE("change " + std::to_string(c));
        start_store();
        std::string before = file_bytes(nv_file());
        std::vector<std::string> items_before = watched_items();
        changes[c]();
        std::string after = file_bytes(nv_file());
        std::vector<std::string> items_after = watched_items();
        ASSERT_GT(after.size(), before.size());
        ASSERT_EQ(after.compare(0, before.size(), before), 0) << "a change only appends";
        for (size_t cut = before.size(); cut <= after.size(); ++cut) {
            for (int kind : {0, 1, 2}) {
                static const char* const kKinds[] = {"", ", zeros after", ", the byte there changed"};
                SCOPED_TRACE("cut at " + std::to_string(cut) + kKinds[kind]);
                bool whole = cut == after.size();
                if (whole && kind != 0) continue;
                std::string left = after.substr(0, cut);
                if (kind == 1) left.resize(after.size(), '\0');
                if (kind == 2) {
                    left = after;
                    left[cut] = left[cut] == '0' ? '1' : '0';
                }
                put_file(nv_file(), left);
                start_store();
                EXPECT_EQ(watched_items(), whole ? items_after : items_before);
                // The next change is kept, and nothing torn spoils it.
                ASSERT_EQ(Bkup_write(0x0400100, 0x5A), 0);
                start_store();
                std::vector<std::string> expected = whole ? items_after : items_before;
                expected.back() = item_of(0x0400100);
                EXPECT_EQ(item_of(0x0400100), "1:Z");
                EXPECT_EQ(watched_items(), expected);
            }
        }
        put_file(nv_file(), after);
    }
}

// The whole file is written as a new file renamed over the old one: one cut before the
// rename leaves the old file and a partial new one (a writer's or the fold's), which is not
// read.
TEST_F(Backup, APartialRewriteIsNotRead) {
    start_store();
    ASSERT_EQ(Bkup_write(0x2130200, 7), 0);
    for (const char* left : {".new", ".fold"}) {
        put_file(nv_file() + left, "02130200 09\n0212e000 ff");
        start_store();
        EXPECT_EQ(Bkup_read(0x2130200), 7) << left;
        EXPECT_EQ(Bkup_read(0x0212E000), 0) << left;
        std::filesystem::remove(nv_file() + left);
    }
}

// Many changes: the log is folded into the image on the store's worker while the writes
// go on, so the file stays within a bound (its log no longer than the image or 8 KiB);
// every item reads back its last value, those written during a fold too, and an unchanged
// value writes nothing.
TEST_F(Backup, ManyChangesKeepTheFileSmallAndTheLastValues) {
    start_store();
    constexpr uint32_t kCycled = 3000;  // 40 items again and again: 72 KB of records unfolded
    constexpr uint32_t kNew = 2000;     // each its own item
    for (uint32_t i = 0; i < kCycled; ++i) ASSERT_EQ(Bkup_write(0x0500000 + (i % 40) * 0x100, i & 0xFF), 0);
    for (uint32_t i = 0; i < kNew; ++i) ASSERT_EQ(Bkup_write(0x0600000 + i * 0x100, (i * 7) & 0xFF), 0);
    bkup_host_settle();
    ASSERT_EQ(Bkup_write(0x0400100, 1), 0);  // folds what the last fold left, if it is long
    bkup_host_settle();
    std::string written = file_bytes(nv_file());
    size_t image = written.find("\n--");
    ASSERT_NE(image, std::string::npos);
    EXPECT_LT(written.size(), 2 * image + 8192 + 64) << "the log was never folded into the image";
    ASSERT_EQ(Bkup_write(0x0500000 + ((kCycled - 1) % 40) * 0x100, (kCycled - 1) & 0xFF), 0);
    EXPECT_EQ(file_bytes(nv_file()), written) << "an unchanged value was written again";
    start_store();
    for (uint32_t k = 0; k < 40; ++k) {
        uint32_t last = kCycled - 40 + k;
        EXPECT_EQ(Bkup_read(0x0500000 + k * 0x100), static_cast<int32_t>(last & 0xFF)) << k;
    }
    uint32_t lost = 0;
    for (uint32_t i = 0; i < kNew; ++i) lost += Bkup_read(0x0600000 + i * 0x100) != static_cast<int32_t>((i * 7) & 0xFF);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(Bkup_read(0x0400100), 1);
    EXPECT_FALSE(std::filesystem::exists(nv_file() + ".new"));
    EXPECT_FALSE(std::filesystem::exists(nv_file() + ".fold"));
}

// A record of the log as the store writes it: the text, a space, its CRC-32 and a newline.
std::string record_line(const std::string& text) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : text) {
        crc ^= static_cast<uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char check[12];
    std::snprintf(check, sizeof check, " %08x\n", ~crc);
    return text + check;
}

// A card's mount sets a group of items and its unmount sets them back, one process after
// another (each tool command loads the store anew). The store comes back to its image: once
// the log is long enough it is cut off after its header in place, and the fold that the
// first long log needs takes the items as the process loaded them, so that later logs come
// back to its image too. The file stays short, is never replaced again (no fold, no rewrite:
// the same file), leaves no part-written file, and every state reads back, the mounted one
// too (a crash before the unmount).
TEST_F(Backup, AStoreThatComesBackToItsImageCutsItsLogInPlace) {
    constexpr uint32_t kItems = 17;  // as many as the boot information the mount writes
    constexpr int kRounds = 60;      // some 40 KB of records in all
    auto item = [](uint32_t i) { return 0x02020100u + i * 0x100; };
    auto cleared = [](uint32_t i) { return i < 3 ? 0u : 0xFFu; };
    auto mounted = [](uint32_t i, int round) { return (i * 37 + static_cast<uint32_t>(round) * 11) & 0x7F; };
    start_store();
    for (uint32_t i = 0; i < kItems; ++i) ASSERT_EQ(Bkup_write(item(i), cleared(i)), 0);
    ino_t inode = 0;
    off_t last_size = 0;
    int cuts = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        start_store();
        for (uint32_t i = 0; i < kItems; ++i) ASSERT_EQ(Bkup_write(item(i), mounted(i, round)), 0);
        if (round == kRounds - 1) {
            start_store();  // as after a crash of the mounted card's process
            for (uint32_t i = 0; i < kItems; ++i) EXPECT_EQ(Bkup_read(item(i)), static_cast<int32_t>(mounted(i, round)));
        }
        for (uint32_t i = 0; i < kItems; ++i) ASSERT_EQ(Bkup_write(item(i), cleared(i)), 0);
        bkup_host_settle();
        struct stat st{};
        ASSERT_EQ(::stat(nv_file().c_str(), &st), 0);
        EXPECT_LT(st.st_size, 4096 + 8192 + 1024) << "the log was neither cut nor folded";  // image, log, a round
        if (round == kRounds / 2) {
            // A second name keeps the inode number from a file that might replace this one.
            inode = st.st_ino;
            ASSERT_EQ(::link(nv_file().c_str(), (nv_file() + ".held").c_str()), 0);
        }
        if (round > kRounds / 2) {
            EXPECT_EQ(st.st_ino, inode) << "the file was replaced: folded or rewritten again";
            cuts += st.st_size < last_size;
        }
        last_size = st.st_size;
    }
    EXPECT_GE(cuts, 3) << "the log was not cut as it came back";
    std::filesystem::remove(nv_file() + ".held");
    start_store();
    for (uint32_t i = 0; i < kItems; ++i) EXPECT_EQ(Bkup_read(item(i)), static_cast<int32_t>(cleared(i)));
    EXPECT_FALSE(std::filesystem::exists(nv_file() + ".new"));
    EXPECT_FALSE(std::filesystem::exists(nv_file() + ".fold"));
}

// The cut leaves the file as it was at an earlier length: whether a crash keeps the cut or
// the whole log before it, the store reads back the same items and takes the next change.
TEST_F(Backup, ALogCutOffReadsBackTheSameItemsWholeOrCut) {
    start_store();
    ASSERT_EQ(Bkup_write(0x0400100, 1), 0);  // the first change writes the whole file
    start_store();
    std::string before;
    std::string cut;
    for (int n = 0; n < 400 && cut.empty(); ++n) {
        before = file_bytes(nv_file());
        ASSERT_EQ(Bkup_write(0x0400100, n % 2 == 0 ? 2 : 1), 0);
        std::string now = file_bytes(nv_file());
        if (now.size() < before.size()) cut = now;
    }
    ASSERT_FALSE(cut.empty()) << "no cut within 400 changes";
    ASSERT_EQ(before.compare(0, cut.size(), cut), 0) << "the cut file is the start of the old one";
    EXPECT_EQ(cut.substr(cut.size() - 33), "-- changes since the image above\n");
    // The log before the cut, with the record that made it come back.
    const std::string whole = before + record_line("00400100 01");
    for (const std::string& left : {cut, whole}) {
        SCOPED_TRACE(left.size() == cut.size() ? "cut" : "whole");
        put_file(nv_file(), left);
        start_store();
        EXPECT_EQ(Bkup_read(0x0400100), 1);
        ASSERT_EQ(Bkup_write(0x0400200, 9), 0);
        start_store();
        EXPECT_EQ(Bkup_read(0x0400100), 1);
        EXPECT_EQ(Bkup_read(0x0400200), 9);
    }
}

// The store's own files end their image with a line of spaces, so that the log starts on a
// block of the medium and the records after a cut go to blocks of their own. A log that
// starts inside a block (a file written by hand, or by an older store) is never cut in place:
// coming back to its image again and again, it grows until it is folded, into a file of the
// store's own whose log starts on a block.
TEST_F(Backup, OnlyALogThatStartsOnABlockIsCutInPlace) {
    const std::string header = "-- changes since the image above\n";
    std::filesystem::create_directories(std::filesystem::path(nv_file()).parent_path());
    put_file(nv_file(), "00400100 01\n02130200 04\n" + header + record_line("00400100 02"));
    start_store();
    ASSERT_EQ(Bkup_read(0x0400100), 2);
    struct stat first{};
    ASSERT_EQ(::stat(nv_file().c_str(), &first), 0);
    off_t last = first.st_size;
    bool folded = false;
    int32_t value = 2;
    for (int n = 0; n < 2000 && !folded; ++n) {
        value = n % 2 == 0 ? 1 : 2;
        ASSERT_EQ(Bkup_write(0x0400100, static_cast<uint32_t>(value)), 0);
        struct stat now{};
        ASSERT_EQ(::stat(nv_file().c_str(), &now), 0);
        folded = now.st_ino != first.st_ino;
        if (!folded) { EXPECT_GT(now.st_size, last) << "cut in place after " << n << " changes"; }
        last = now.st_size;
    }
    // The fold runs on a worker, which a loaded host may not have run before the last
    // change: the fold begun is waited for.
    bkup_host_settle();
    if (!folded) {
        struct stat now{};
        ASSERT_EQ(::stat(nv_file().c_str(), &now), 0);
        folded = now.st_ino != first.st_ino;
    }
    ASSERT_TRUE(folded) << "the long log was never folded";
    const std::string text = file_bytes(nv_file());
    const size_t at = text.find("\n" + header);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ((at + 1 + header.size()) % 4096, 0u) << "the folded file's log starts on a block";
    start_store();
    EXPECT_EQ(Bkup_read(0x0400100), value);
    EXPECT_EQ(Bkup_read(0x2130200), 4);
}

// The simulated hardware reads the image the boot loaded, before the application starts
// the store: the file's value, 0 for an item never written, the seed where the file is silent.
TEST_F(Backup, ThePeekReadsTheLoadedImageBeforeTheStoreRuns) {
    std::filesystem::create_directories(std::filesystem::path(nv_file()).parent_path());
    put_file(nv_file(), "01120400 02\n0212e000 ffff\n");
    bkup_host_reload();
    EXPECT_LT(Bkup_read(0x1120400), 0);
    EXPECT_EQ(bkup_host_peek(0x1120400), 2);
    EXPECT_EQ(bkup_host_peek(0x0212E000), 0xFFFF);
    EXPECT_EQ(bkup_host_peek(0x1108A00), 10);
    EXPECT_EQ(bkup_host_peek(0x7777700), 0);
    start_store();
    EXPECT_EQ(Bkup_read(0x1120400), 2);
    ASSERT_EQ(Bkup_write(0x1120400, 0), 0);
    EXPECT_EQ(bkup_host_peek(0x1120400), 0);
}

// Files written by hand or by tools (the image's lines only, perhaps without the last
// newline, perhaps changed while the store runs) read as always, and the store's next
// change does not run into their last line.
TEST_F(Backup, AFileWrittenByHandReadsAndTakesChanges) {
    std::filesystem::create_directories(std::filesystem::path(nv_file()).parent_path());
    put_file(nv_file(), "02130200 04\n1120400 01\n0212e000 ffff");
    start_store();
    EXPECT_EQ(Bkup_read(0x2130200), 4);
    EXPECT_EQ(Bkup_read(0x1120400), 1);
    EXPECT_EQ(Bkup_read(0x0212E000), 0xFFFF);
    ASSERT_EQ(Bkup_write(0x0400100, 3), 0);
    ASSERT_EQ(Bkup_write(0x0400200, 4), 0);
    put_file(nv_file(), file_bytes(nv_file()).substr(0, 20));  // cut from outside
    ASSERT_EQ(Bkup_write(0x0400300, 5), 0);
    start_store();
    EXPECT_EQ(Bkup_read(0x2130200), 4);
    EXPECT_EQ(Bkup_read(0x0212E000), 0xFFFF);
    EXPECT_EQ(Bkup_read(0x0400100), 3);
    EXPECT_EQ(Bkup_read(0x0400200), 4);
    EXPECT_EQ(Bkup_read(0x0400300), 5);
}

// A file put in its place from outside (a copy of the same length renamed over it) takes the
// next change, not the file the store held open for its records.
TEST_F(Backup, AFileRenamedOverItTakesTheNextChange) {
    start_store();
    ASSERT_EQ(Bkup_write(0x0400100, 3), 0);
    ASSERT_EQ(Bkup_write(0x0400200, 4), 0);
    const std::string copy = nv_file() + ".copy";
    put_file(copy, file_bytes(nv_file()));
    ASSERT_EQ(std::rename(copy.c_str(), nv_file().c_str()), 0);
    ASSERT_EQ(Bkup_write(0x0400300, 5), 0);
    start_store();
    EXPECT_EQ(Bkup_read(0x0400100), 3);
    EXPECT_EQ(Bkup_read(0x0400200), 4);
    EXPECT_EQ(Bkup_read(0x0400300), 5);
}

// The file removed from outside while the store holds it open for its records: the next
// change writes the file whole again, every item in it.
TEST_F(Backup, AFileRemovedFromOutsideIsWrittenWholeByTheNextChange) {
    start_store();
    ASSERT_EQ(Bkup_write(0x0400100, 3), 0);
    ASSERT_EQ(Bkup_write(0x0400200, 4), 0);
    ASSERT_TRUE(std::filesystem::remove(nv_file()));
    ASSERT_EQ(Bkup_write(0x0400300, 5), 0);
    ASSERT_TRUE(std::filesystem::exists(nv_file()));
    start_store();
    EXPECT_EQ(Bkup_read(0x0400100), 3);
    EXPECT_EQ(Bkup_read(0x0400200), 4);
    EXPECT_EQ(Bkup_read(0x0400300), 5);
}

std::atomic<int> g_flush_calls{0};
std::atomic<uint32_t> g_flush_id{0};

TEST_F(Backup, FlushCompletesOnTheWorker) {
    g_flush_calls = 0;
    g_flush_id = 0;
    ASSERT_EQ(Bkup_init(), 0);
    int32_t id = Bkup_flush(1, [](int32_t error, uint32_t unique) -> int32_t {
        g_flush_id = unique;  // before the count the test thread waits on
        if (error == 0) g_flush_calls++;
        return 0;
    });
    ASSERT_GT(id, 0);
    for (int i = 0; i < 100 && g_flush_calls == 0; ++i) sys::sleep_ns(1000000);
    EXPECT_EQ(g_flush_calls.load(), 1);
    EXPECT_EQ(g_flush_id.load(), static_cast<uint32_t>(id));
}

}  // namespace

namespace {

TEST_F(Backup, TheResetWritesTheTablesResetLists) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_write(0x0212E200, 3), 0);
    EXPECT_EQ(Bkup_write(0x02020000, 7), 0);
    EXPECT_EQ(Bkup_write(0x2130200, 4), 0);
    ASSERT_EQ(Bkup_reset(), 0);
    // What connectivity's part of the initial reset writes, and the common part's zeros.
    EXPECT_EQ(Bkup_read(0x0212E200), 15);
    EXPECT_EQ(Bkup_read(0x0212E000), 0xFFFF);
    EXPECT_EQ(Bkup_read(0x02020000), 0);
    EXPECT_EQ(Bkup_read(0x2130200), 0);
    EXPECT_NE(Bkup_read(0x020EF000), 0);
    // The system items stay.
    EXPECT_EQ(Bkup_read(0x1108A00), 10);
    // And it survives a restart.
    bkup_host_settle();
    bkup_host_reload();
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(Bkup_read(0x0212E000), 0xFFFF);
    char model[4];
    ASSERT_EQ(Bkup_mread(0x116000, model, 4), 4);
    EXPECT_EQ(std::string(model, 4), "QD-1");
}

}  // namespace
