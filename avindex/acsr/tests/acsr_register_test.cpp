// The accessor's registration of a still or a plain recording on a folder of the sandbox:
// refused outside the editor's mode or without its arguments, a missing file or a path outside
// the medium refused with its reason, and a file on the medium handed to the editor, whose
// refusal the caller gets back with its outputs cleared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "platform/sys/sys.h"

namespace acsr_register_test {

// Runs the accessor's three register calls on files made in a temporary root and checks the return
// code, the outputs and the main state. SetUp starts the manager before it makes and initialises
// the accessor, and TearDown deletes the accessor before it stops the manager. Cases make their
// files with PutFile and mostly call through Dcf and Lmode, which spoil the outputs first so that
// ExpectCleared has something to prove. A fresh accessor is idle, so a case that wants the editor
// calls NewEditor before it registers.
class AviAcsrRegister : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps test programs running at the same time in separate folders.
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-register-" + std::to_string(getpid()));
        std::filesystem::create_directories(sys::host_path(kRoot, true));
        // A fatal failure inside Start only leaves Start; the macro makes it end SetUp as well,
        // before an accessor is made without its manager.
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(false));
        acsr_ = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%s", kRoot);
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(acsr_->Init(&p), 0u);
        times_[0] = {540, 2026, 12, 18, 9, 30, 0};
        times_[1] = times_[0];
    }
    void TearDown() override {
        // googletest comes here even after a fatal failure in SetUp. If the manager did not start,
        // the pointer is still null and the delete does nothing.
        delete acsr_;
        m_mgr.Stop();
        std::error_code ec;
        // With an error code passed in, a failed removal does not throw out of TearDown.
        std::filesystem::remove_all(sys::host_path("/"), ec);
    }
    // A file of the given size at the access path below the medium's prefix.
    std::string PutFile(const std::string& below, size_t size) {
        const std::string path = std::string(kRoot) + "/" + below;
        const std::filesystem::path host = sys::host_path(path.c_str(), true);
        std::filesystem::create_directories(host.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file has its full
        // size before the path is returned.
        std::ofstream(host, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    // None of these marks is zero, so a zero found later was written by the call under test.
    void Dirty() {
        entry_ = 0xAAAA;
        ids_[0] = ids_[1] = 0xBBBB;
        created_ = 9;
    }
    void ExpectCleared(const char* what) {
        EXPECT_EQ(entry_, 0u) << what;
        EXPECT_EQ(ids_[0], 0u) << what;
        EXPECT_EQ(ids_[1], 0u) << what;
        EXPECT_EQ(created_, 0) << what;
    }
    uint32_t Dcf(const char* path, bool inDateFolder) {
        // Needed before each call: zeros left by an earlier refusal would otherwise pass the next
        // check.
        Dirty();
        return inDateFolder ? acsr_->RegisterDCFContentInDateFolder(still_, path, times_, &entry_, ids_, &created_)
                            : acsr_->RegisterDCFContent(still_, path, times_, &entry_, ids_, &created_);
    }
    uint32_t Lmode(const char* path) {
        Dirty();
        return acsr_->RegisterLMODEContent(path, times_, &entry_, ids_, &created_);
    }
    static constexpr const char* kRoot = "/acsr-register";
    CS_AviAcsr* acsr_ = nullptr;
    CS_AviDateTime times_[2]{};
    const uint32_t still_[2] = {4000, 3000};
    uint32_t entry_ = 0;
    uint32_t ids_[2] = {};
    uint8_t created_ = 0;
    avitest::AcsrMgrScope m_mgr;
};

// Both files exist and NewEditor is not called, so the mode is what stands in the way, not the
// path.
TEST_F(AviAcsrRegister, EveryRegistrationIsRefusedOutsideTheEditorsMode) {
    const std::string still = PutFile("DCIM/100MSDCF/DSC00001.JPG", 1000);
    const std::string movie = PutFile("MP_ROOT/100ANV01/MAH00001.MP4", 2000);
    ASSERT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::IDLE);
    for (bool folder : {false, true}) {
        const uint32_t r = Dcf(still.c_str(), folder);
        EXPECT_NE(r, 0u) << folder;
        EXPECT_NE(r, INT_ERCD_INTERNAL) << "the editor is never reached";
    }
    const uint32_t r = Lmode(movie.c_str());
    EXPECT_NE(r, 0u);
    EXPECT_NE(r, INT_ERCD_INTERNAL);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::IDLE);
}

TEST_F(AviAcsrRegister, MissingArgumentsAreRefusedAsInvalid) {
    // Without the editor the calls would be refused for the mode, as in the case above, whatever
    // the arguments.
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const std::string still = PutFile("DCIM/100MSDCF/DSC00001.JPG", 1000);
    const char* p = still.c_str();
    // The six pointers are shared between the two still calls: the three inputs are nulled here,
    // the three outputs in the date folder call.
    EXPECT_EQ(acsr_->RegisterDCFContent(nullptr, p, times_, &entry_, ids_, &created_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterDCFContent(still_, nullptr, times_, &entry_, ids_, &created_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterDCFContent(still_, p, nullptr, &entry_, ids_, &created_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterDCFContentInDateFolder(still_, p, times_, nullptr, ids_, &created_),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterDCFContentInDateFolder(still_, p, times_, &entry_, nullptr, &created_),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterDCFContentInDateFolder(still_, p, times_, &entry_, ids_, nullptr),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterLMODEContent(nullptr, times_, &entry_, ids_, &created_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterLMODEContent(p, nullptr, &entry_, ids_, &created_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterLMODEContent(p, times_, nullptr, ids_, &created_), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RegisterLMODEContent(p, times_, &entry_, ids_, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE);
}

TEST_F(AviAcsrRegister, AMissingFileOrAPathOutsideTheMediumIsRefusedWithItsReason) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const std::string missing = std::string(kRoot) + "/DCIM/100MSDCF/DSC00009.JPG";
    // This file exists under the prefix, so its refusal is about the folder it lies in, not about
    // absence.
    const std::string outside = PutFile("OTHER/DSC00001.JPG", 10);
    // The file name has 14 characters where DSC00001.JPG has 12. The file exists, so the expected
    // code is the one for a bad parameter, not for a missing file.
    const std::string tooLong = PutFile("DCIM/100MSDCF/DSC000001.JPEG", 10);  // 22 below the root
    for (bool folder : {false, true}) {
        EXPECT_EQ(Dcf(missing.c_str(), folder), INT_ERCD_REG_INVALID_FILE) << folder;
        ExpectCleared("missing still");
        EXPECT_EQ(Dcf(outside.c_str(), folder), INT_ERCD_INVALID_PARAM) << folder;
        ExpectCleared("still outside the roots");
        EXPECT_EQ(Dcf(tooLong.c_str(), folder), INT_ERCD_INVALID_PARAM) << folder;
        ExpectCleared("still's path too long");
    }
    // The joined string lives until the whole expression ends, so its pointer stays valid during
    // the call.
    EXPECT_EQ(Lmode((std::string(kRoot) + "/MP_ROOT/100ANV01/MAH00009.MP4").c_str()), INT_ERCD_REG_INVALID_FILE);
    ExpectCleared("missing movie");
    EXPECT_EQ(Lmode(outside.c_str()), INT_ERCD_INVALID_PARAM);
    ExpectCleared("movie outside the roots");
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE) << "a refusal keeps the editor";
}

TEST_F(AviAcsrRegister, AFileOnTheMediumIsHandedToTheEditorWhoseRefusalComesBack) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const std::string still = PutFile("DCIM/100MSDCF/DSC00001.JPG", 1000);
    const std::string movie = PutFile("MP_ROOT/100ANV01/MAH00001.MP4", 2000);
    // The editor has read no index: its own state refuses the registration, the accessor
    // answers that refusal, clears the outputs and keeps the editor.
    for (bool folder : {false, true}) {
        // This code differs from the two path refusals of the case above, which shows that the
        // path was accepted.
        EXPECT_EQ(Dcf(still.c_str(), folder), INT_ERCD_SEQUENCE) << folder;
        ExpectCleared("still");
        // Checked inside the loop, so the second still call is known to start in the editor's mode
        // too.
        EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE) << folder;
    }
    EXPECT_EQ(Lmode(movie.c_str()), INT_ERCD_SEQUENCE);
    ExpectCleared("movie");
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE);
}

}  // namespace acsr_register_test
