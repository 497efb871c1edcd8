// Test helpers: a sandbox root in the program's temporary folder, streams over files in
// it, and a thread heap per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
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
