// The accessor's removal steps of a repair on a folder of the sandbox: refused outside the
// repairer's mode, the missing outputs refused in it, and the repairer's refusal of a
// removal out of its place (here in the repair of the content deletion) handed back as out
// of sequence with the outputs cleared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "platform/sys/sys.h"

namespace acsr_api_removal_test {

class AviAcsrRemovalApi : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-removal-" + std::to_string(getpid()));
        std::filesystem::create_directories(sys::host_path(kRoot, true));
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
    }
    void TearDown() override {
        delete acsr_;
        m_mgr.Stop();
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path("/"), ec);
    }
    static constexpr char kRoot[] = "/acsr-removal";
    static_assert(sizeof kRoot <= sizeof(CS_AviAcsrInitParam::prefix), "the root must fit the prefix");
    CS_AviAcsr* acsr_ = nullptr;
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrRemovalApi, TheRemovalIsTheRepairersAndOutOfItsPlaceIsOutOfSequence) {
    uint32_t w = 9;
    for (bool editing : {false, true}) {
        if (editing) { ASSERT_EQ(acsr_->NewEditor(nullptr), 0u); }
        w = 9;
        EXPECT_EQ(acsr_->BeginInconsistencyRegRemove(1, &w), INT_ERCD_SEQUENCE);
        EXPECT_EQ(acsr_->RunInconsistencyRegRemove(10, &w), INT_ERCD_SEQUENCE);
        EXPECT_EQ(w, 9u) << "left before the gate";
        EXPECT_EQ(acsr_->EndInconsistencyRegRemove(), INT_ERCD_SEQUENCE);
    }
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    // A repair of the content deletion: the removal of a reconstruction has no place in it.
    ASSERT_EQ(acsr_->BeginRepair(1), 0u);
    EXPECT_EQ(acsr_->BeginInconsistencyRegRemove(1, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RunInconsistencyRegRemove(10, nullptr), INT_ERCD_INVALID_PARAM);
    for (uint32_t type : {0u, 1u, 2u, 3u}) {
        w = 9;
        EXPECT_EQ(acsr_->BeginInconsistencyRegRemove(type, &w), INT_ERCD_SEQUENCE) << type;
        EXPECT_EQ(w, 0u) << type;
    }
    w = 9;
    EXPECT_EQ(acsr_->RunInconsistencyRegRemove(10, &w), INT_ERCD_SEQUENCE);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(acsr_->EndInconsistencyRegRemove(), INT_ERCD_SEQUENCE);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::REPAIRER_MODE);
    ASSERT_EQ(acsr_->EndRepair(), 0u);
}

}  // namespace acsr_api_removal_test
