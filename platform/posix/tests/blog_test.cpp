// The binary log devices: a writer opens its log for each record and closes it again; every
// record reaches the file of the machine's root in order, after one mark of the run, and a
// file removed meanwhile is made again by the next record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/blog.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

class BlogDevice : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool installed = [] {
            posix::blog_install();
            return true;
        }();
        (void)installed;
        sys::set_time_mode(sys::TimeMode::Virtual);
        // A folder of each run's own: a file is marked at its first open in the process, so a
        // case run again in the same process must not find its files at the same paths.
        static int runs = 0;
        base_ = std::filesystem::temp_directory_path() /
                ("blog-device-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
        std::filesystem::remove_all(base_);
        std::filesystem::create_directories(base_);
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    // A record written as the camera's writers do: open, one write, close.
    static void put(const std::string& device, uint8_t value) {
        int fd = posix::open(device.c_str(), O_WRONLY | O_SYNC);
        ASSERT_GE(fd, 0) << device;
        uint8_t record[4] = {value, 0, 0, value};
        EXPECT_EQ(posix::write(fd, record, sizeof record), static_cast<ssize_t>(sizeof record));
        EXPECT_EQ(posix::close(fd), 0);
    }
    // The values of the records and a 'M' for each run mark.
    static std::string values(const std::filesystem::path& file) {
        std::string out;
        for (const posix::BlogRecord& r : posix::blog_read_whole(file.string()).records)
            out += r.run_mark ? std::string("M") : std::to_string(r.bytes.empty() ? -1 : r.bytes[0]) + ",";
        return out;
    }
    std::filesystem::path root(const char* name) {
        std::filesystem::path p = base_ / name;
        std::filesystem::create_directories(p);
        sys::set_root(p.string());
        return p;
    }

    std::filesystem::path base_;
};

TEST_F(BlogDevice, RecordsOfManyOpensReachTheFileInOrderAfterOneMark) {
    std::filesystem::path a = root("a");
    for (uint8_t v = 1; v <= 5; ++v) put("/dev/blog_app", v);
    put("/dev/blog_event", 9);
    EXPECT_EQ(values(a / "dev/blog_app"), "M1,2,3,4,5,");
    EXPECT_EQ(values(a / "dev/blog_event"), "M9,");
    // An open held across others' opens and closes writes to the same file.
    int held = posix::open("/dev/blog_app", O_WRONLY);
    ASSERT_GE(held, 0);
    put("/dev/blog_app", 6);
    uint8_t record[4] = {7, 0, 0, 7};
    EXPECT_EQ(posix::write(held, record, sizeof record), 4);
    EXPECT_EQ(posix::close(held), 0);
    put("/dev/blog_app", 8);
    EXPECT_EQ(values(a / "dev/blog_app"), "M1,2,3,4,5,6,7,8,");
}

TEST_F(BlogDevice, AnotherRootHasFilesOfItsOwnAndARemovedFileIsMadeAgain) {
    std::filesystem::path a = root("first");
    put("/dev/blog_app", 1);
    std::filesystem::path b = root("second");
    put("/dev/blog_app", 2);
    EXPECT_EQ(values(a / "dev/blog_app"), "M1,");
    EXPECT_EQ(values(b / "dev/blog_app"), "M2,");
    // The file goes while the machine runs: the next record makes it again.
    std::filesystem::remove_all(b / "dev");
    put("/dev/blog_app", 3);
    put("/dev/blog_app", 4);
    EXPECT_EQ(values(b / "dev/blog_app"), "3,4,");
    // Back to the first root: its file takes the records after its own.
    root("first");
    put("/dev/blog_app", 5);
    EXPECT_EQ(values(a / "dev/blog_app"), "M1,5,");
}

// A reader that follows a growing log reads on from where its last reading ended, and from
// the start once the file is shorter than that.
TEST_F(BlogDevice, AReadingFromWhereTheLastEndedGivesTheRecordsWrittenSince) {
    const std::filesystem::path file = root("follow") / "dev/blog_app";
    put("/dev/blog_app", 1);
    put("/dev/blog_app", 2);
    const posix::BlogFileRead first = posix::blog_read_whole(file.string());
    ASSERT_EQ(first.records.size(), 3u);  // the mark and two records
    EXPECT_EQ(first.read, first.size);
    put("/dev/blog_app", 3);
    const posix::BlogFileRead next = posix::blog_read_whole(file.string(), first.read);
    ASSERT_EQ(next.records.size(), 1u);
    EXPECT_EQ(next.records[0].bytes[0], 3);
    EXPECT_EQ(next.read, next.size);
    EXPECT_TRUE(posix::blog_read_whole(file.string(), next.read).records.empty()) << "nothing since";
    // A file shorter than the offset (its oldest records dropped, or made again): read whole.
    const posix::BlogFileRead past = posix::blog_read_whole(file.string(), next.size + 100);
    EXPECT_LT(past.size, next.size + 100);
    EXPECT_EQ(past.records.size(), 4u);
    EXPECT_EQ(past.read, past.size);
}

// A file keeps its bound as the device's log does: a record that would take it past the
// limit first drops the oldest records, down to half the limit, and what is kept starts
// with the mark of the run its first record belongs to.
TEST_F(BlogDevice, AFileOverItsLimitDropsItsOldestRecordsBehindTheirRunsMark) {
    constexpr size_t kRecord = 256 * 1024;
    constexpr uint64_t kWhole = posix::kBlogHeaderSize + kRecord;
    struct Case {
        const char* what;
        uint32_t earlier;  // records of an earlier run the file holds before this run's first
        uint32_t written;  // records this run writes
    };
    const Case cases[] = {
        {"one run", 0, 70},
        {"a cut inside the earlier run", 30, 3},
        {"the earlier run dropped whole", 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path dir = root(c.what);
        std::filesystem::path file = dir / "dev/blog_key";
        // What the file should hold, records by "E"/"C" (a mark of the earlier or this run)
        // and "e<n>"/"c<n>".
        std::vector<std::string> all;
        if (c.earlier > 0) {
            std::filesystem::create_directories(dir / "dev");
            std::ofstream out(file, std::ios::binary);
            auto header = [&out](uint64_t us, uint32_t word) {
                out.write(reinterpret_cast<const char*>(&us), 8);
                out.write(reinterpret_cast<const char*>(&word), 4);
            };
            const std::string text = "run of process 1, started 2025-01-01 00:00:00 UTC";
            header(0, posix::kBlogRunMark | static_cast<uint32_t>(text.size()));
            out << text;
            all.push_back("E");
            std::vector<char> record(kRecord, 0);
            for (uint32_t i = 0; i < c.earlier; ++i) {
                std::memcpy(record.data(), &i, 4);
                header(i, kRecord);
                out.write(record.data(), record.size());
                all.push_back("e" + std::to_string(i));
            }
        }
        all.push_back("C");
        std::vector<uint8_t> record(kRecord, 0);
        uint64_t largest = 0;
        for (uint32_t i = 0; i < c.written; ++i) {
            std::memcpy(record.data(), &i, 4);
            int fd = posix::open("/dev/blog_key", O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(posix::write(fd, record.data(), record.size()), static_cast<ssize_t>(record.size()));
            EXPECT_EQ(posix::close(fd), 0);
            all.push_back("c" + std::to_string(i));
            largest = std::max<uint64_t>(largest, std::filesystem::file_size(file));
        }
        EXPECT_LE(largest, posix::kBlogFileLimit);
        const uint64_t size = std::filesystem::file_size(file);
        EXPECT_GE(size, posix::kBlogFileLimit / 2 - kWhole) << "no more than the oldest half goes";
        posix::BlogFileRead read = posix::blog_read_whole(file.string());
        EXPECT_EQ(read.read, size) << "every byte left is a whole record";
        std::vector<std::string> kept;
        for (const posix::BlogRecord& r : read.records) {
            bool earlier = r.run_mark ? std::string(r.bytes.begin(), r.bytes.end()).find("process 1,") != std::string::npos
                                      : false;
            uint32_t index = 0;
            if (!r.run_mark && r.bytes.size() >= 4) std::memcpy(&index, r.bytes.data(), 4);
            kept.push_back(r.run_mark ? (earlier ? "E" : "C") : std::string(1, 'c') + std::to_string(index));
        }
        // The data records of the earlier run are those before this run's mark.
        bool seen_this_run = false;
        for (std::string& k : kept) {
            if (k == "C") seen_this_run = true;
            if (k == "E") seen_this_run = false;
            if (!seen_this_run && k[0] == 'c') k[0] = 'e';
        }
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.back(), "c" + std::to_string(c.written - 1));
        auto is_tail = [&all](const std::vector<std::string>& part) {
            return part.size() <= all.size() && std::equal(part.rbegin(), part.rend(), all.rbegin());
        };
        const std::vector<std::string> after_first(kept.begin() + 1, kept.end());
        const bool from_a_mark = is_tail(kept) && (kept[0] == "E" || kept[0] == "C");
        const bool behind_its_mark = is_tail(after_first) && after_first[0].size() > 1 &&
                                     kept[0] == std::string(1, static_cast<char>(std::toupper(after_first[0][0])));
        EXPECT_TRUE(from_a_mark || behind_its_mark) << kept[0] << " " << kept[1] << " ... " << kept.back();
    }
}

}  // namespace
