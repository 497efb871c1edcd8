// The binary log devices: a writer opens its log for each record and closes it again; every
// record reaches the file of the machine's root in order, after one mark of the run, and a
// file removed meanwhile is made again by the next record.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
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

}  // namespace
