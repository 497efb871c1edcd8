// Test helpers: a sandbox root in the program's temporary folder, streams over files in
// it, and a thread heap per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <deque>
#include <string>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"

inline void avi_test_root() {
    static bool done = false;
    if (done) return;
    const char* tmp = std::getenv("TMPDIR");
    sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-lib-" + std::to_string(getpid()));
    done = true;
}

// Each case gets a heap of its own and checks at the end that it gave back every block.
class AviHeapCase : public ::testing::Test {
protected:
    void SetUp() override {
        avi_test_root();
        qmf_avi_HostHeap_Attach();
    }
    void TearDown() override {
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
        qmf_avi_HostHeap_Detach();
    }
    // A new empty file of the sandbox, open for reading and writing.
    qmf_AviFile* open_new(const std::string& name) {
        files_.emplace_back();
        qmf_AviFile* f = &files_.back();
        std::string path = "/avi/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                           "-" + name;
        sys::host_path(path, true);
        EXPECT_EQ(qmf_avi_FOpen(path.c_str(), f, QMF_AVI_OPEN_CREATE), 0u) << path;
        return f;
    }
    ~AviHeapCase() override {
        for (auto& f : files_)
            if (f.handle != nullptr) qmf_avi_FClose(&f);
    }

private:
    std::deque<qmf_AviFile> files_;
};

// A case with a folder of the sandbox of its own ("/SUITE/CASE"), removed at the end, and
// files put into it with a size and a modification time.
class AviFolderCase : public AviHeapCase {
protected:
    void SetUp() override {
        AviHeapCase::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = "/" + std::string(info->test_suite_name()) + "/" + info->name();
        std::filesystem::create_directories(sys::host_path(folder_, true));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(folder_), ec);
        AviHeapCase::TearDown();
    }
    // A sparse file of that size, modified at "YYYY-MM-DD hh:mm:ss" UTC; its sandbox path.
    std::string put(const std::string& name, uint64_t size, const char* when) {
        std::string host = sys::host_path(folder_ + "/" + name);
        std::ofstream(host).close();
        std::filesystem::resize_file(host, size);
        std::tm tm{};
        strptime(when, "%Y-%m-%d %H:%M:%S", &tm);
        time_t t = timegm(&tm);
        timespec times[2] = {{t, 0}, {t, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
        return folder_ + "/" + name;
    }
    void mkdir(const std::string& name) { std::filesystem::create_directories(sys::host_path(folder_ + "/" + name)); }

    std::string folder_;
};
