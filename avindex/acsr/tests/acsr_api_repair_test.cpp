// The accessor's methods of a repair on a folder of the sandbox: refused outside the
// repairer's mode, the outputs some of them clear before the gate cleared all the same (the
// consistency time reads 10000), the others' left; in the repairer's mode the missing
// outputs refused before the repairer is asked, and the repairer's own refusal of a step
// out of its place handed back as out of sequence with the outputs cleared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "platform/sys/sys.h"

namespace acsr_api_repair_test {

class AviAcsrRepairApi : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-repair-api-" + std::to_string(getpid()));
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
    struct Call {
        const char* name;
        std::function<uint32_t(CS_AviAcsr&)> call;
        bool presetBeforeGate;  // its outputs are cleared before the gate
    };
    // Every method built here with its outputs given, the outputs set to 9 first.
    std::vector<Call> calls() {
        return {
            {"SetRepairFileState", [](CS_AviAcsr& a) { return a.SetRepairFileState(1, 0); }, false},
            {"BeginAviContentInfoLoad", [this](CS_AviAcsr& a) { return a.BeginAviContentInfoLoad(1, &w_[0]); }, true},
            {"RunAviContentInfoLoad", [this](CS_AviAcsr& a) { return a.RunAviContentInfoLoad(10, &w_[0]); }, true},
            {"EndAviContentInfoLoad", [](CS_AviAcsr& a) { return a.EndAviContentInfoLoad(); }, false},
            {"BeginRealContentInfoLoad", [](CS_AviAcsr& a) { return a.BeginRealContentInfoLoad(1); }, false},
            {"RunRealContentInfoLoad", [this](CS_AviAcsr& a) { return a.RunRealContentInfoLoad(10, &w_[0]); }, true},
            {"EndRealContentInfoLoad", [](CS_AviAcsr& a) { return a.EndRealContentInfoLoad(); }, false},
            {"BeginRealMplsFileInfoLoad", [this](CS_AviAcsr& a) { return a.BeginRealMplsFileInfoLoad(0, &records_); },
             false},
            {"RunRealMplsFileInfoLoad", [this](CS_AviAcsr& a) { return a.RunRealMplsFileInfoLoad(10, &w_[0]); }, true},
            {"EndRealMplsFileInfoLoad", [](CS_AviAcsr& a) { return a.EndRealMplsFileInfoLoad(); }, false},
            {"GetAviConsistencyTime",
             [this](CS_AviAcsr& a) { return a.GetAviConsistencyTime(1, 1, 0, 1, 1, &flag_, &w_[0]); }, true},
            {"GetInconsistencyRealContentCount",
             [this](CS_AviAcsr& a) { return a.GetInconsistencyRealContentCount(1, &w_[0], &w_[1]); }, false},
            {"BeginInconsistencyRealContentInfoLoad",
             [this](CS_AviAcsr& a) { return a.BeginInconsistencyRealContentInfoLoad(1, &w_[0]); }, false},
            {"RunInconsistencyRealContentInfoLoad",
             [this](CS_AviAcsr& a) { return a.RunInconsistencyRealContentInfoLoad(1, &when_); }, false},
            {"EndInconsistencyRealContentInfoLoad",
             [](CS_AviAcsr& a) { return a.EndInconsistencyRealContentInfoLoad(); }, false},
            {"GetInconsistencyContentInfo",
             [this](CS_AviAcsr& a) { return a.GetInconsistencyContentInfo(1, &w_[0], &w_[1]); }, false},
            {"BeginInconsistencyRegister", [this](CS_AviAcsr& a) { return a.BeginInconsistencyRegister(1, &w_[0]); },
             false},
            {"GetNextInconsistencyRegAvcHdContentId",
             [this](CS_AviAcsr& a) { return a.GetNextInconsistencyRegAvcHdContentId(&w_[0], &w_[1], &w_[2]); }, false},
            {"GetNextInconsistencyRegFilePath",
             [this](CS_AviAcsr& a) { return a.GetNextInconsistencyRegFilePath(sizeof path_, path_); }, false},
            {"EndInconsistencyRegister", [](CS_AviAcsr& a) { return a.EndInconsistencyRegister(); }, false},
            {"GetInconsistencyMplsFileInfo",
             [this](CS_AviAcsr& a) { return a.GetInconsistencyMplsFileInfo(&w_[0], &w_[1]); }, false},
            {"BeginInconsistencyAviAvcHdContentInfoLoad",
             [this](CS_AviAcsr& a) { return a.BeginInconsistencyAviAvcHdContentInfoLoad(&w_[0]); }, false},
            {"RunInconsistencyAviAvcHdContentInfoLoad",
             [this](CS_AviAcsr& a) { return a.RunInconsistencyAviAvcHdContentInfoLoad(10, &w_[0]); }, false},
            {"EndInconsistencyAviAvcHdContentInfoLoad",
             [](CS_AviAcsr& a) { return a.EndInconsistencyAviAvcHdContentInfoLoad(); }, false},
            {"BeginInconsistencyRealAvcHdContentInfoLoad",
             [this](CS_AviAcsr& a) { return a.BeginInconsistencyRealAvcHdContentInfoLoad(&w_[0]); }, false},
            {"RunInconsistencyRealAvcHdContentInfoLoad",
             [this](CS_AviAcsr& a) {
                 return a.RunInconsistencyRealAvcHdContentInfoLoad(path_, times_, 3000, profile_);
             },
             false},
            {"EndInconsistencyRealAvcHdContentInfoLoad",
             [](CS_AviAcsr& a) { return a.EndInconsistencyRealAvcHdContentInfoLoad(); }, false},
            {"StoreRepairValue", [](CS_AviAcsr& a) { return a.StoreRepairValue(7); }, false},
        };
    }
    void preset() {
        for (uint32_t& w : w_) w = 9;
        flag_ = 9;
        path_[0] = 'x';
    }
    static constexpr char kRoot[] = "/acsr-repair";
    static_assert(sizeof kRoot <= sizeof(CS_AviAcsrInitParam::prefix), "the root must fit the prefix");
    CS_AviAcsr* acsr_ = nullptr;
    uint32_t w_[3] = {};
    uint8_t flag_ = 0;
    void* records_ = nullptr;
    char path_[64] = {};
    const CS_AviDateTime when_{540, 2026, 12, 19, 9, 0, 0};
    const CS_AviDateTime times_[2] = {when_, when_};
    uint8_t profile_[96] = {};
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrRepairApi, EachMethodIsRefusedOutsideTheRepairersModeWithOnlyItsPresetOutputsCleared) {
    for (bool editing : {false, true}) {
        if (editing) { ASSERT_EQ(acsr_->NewEditor(nullptr), 0u); }
        for (const Call& c : calls()) {
            preset();
            EXPECT_EQ(c.call(*acsr_), INT_ERCD_SEQUENCE) << c.name << (editing ? " while editing" : " while idle");
            EXPECT_EQ(w_[0], c.presetBeforeGate ? (std::string(c.name) == "GetAviConsistencyTime" ? 10000u : 0u) : 9u)
                << c.name;
            EXPECT_EQ(w_[1], 9u) << c.name;
            EXPECT_EQ(path_[0], 'x') << c.name;
            if (std::string(c.name) == "GetAviConsistencyTime") { EXPECT_EQ(flag_, 0) << "its flag"; }
        }
    }
}

TEST_F(AviAcsrRepairApi, MissingOutputsAreRefusedInTheRepairersModeAndTheRepairersRefusalIsOutOfSequence) {
    // A repair of the content deletion: none of the reconstruction's steps has its place.
    ASSERT_EQ(acsr_->BeginRepair(1), 0u);
    struct Missing {
        const char* what;
        std::function<uint32_t(CS_AviAcsr&)> call;
    };
    uint32_t w = 9;
    const CS_AviDateTime when{540, 2026, 12, 19, 9, 0, 0};
    const CS_AviDateTime times[2] = {when, when};
    const uint8_t profile[96] = {};
    const Missing missing[] = {
        {"117 first", [&](CS_AviAcsr& a) { return a.GetInconsistencyRealContentCount(1, nullptr, &w); }},
        {"117 count", [&](CS_AviAcsr& a) { return a.GetInconsistencyRealContentCount(1, &w, nullptr); }},
        {"118", [](CS_AviAcsr& a) { return a.BeginInconsistencyRealContentInfoLoad(1, nullptr); }},
        {"119", [](CS_AviAcsr& a) { return a.RunInconsistencyRealContentInfoLoad(1, nullptr); }},
        {"121 deletions", [&](CS_AviAcsr& a) { return a.GetInconsistencyContentInfo(1, nullptr, &w); }},
        {"121 registrations", [&](CS_AviAcsr& a) { return a.GetInconsistencyContentInfo(1, &w, nullptr); }},
        {"125", [](CS_AviAcsr& a) { return a.BeginInconsistencyRegister(1, nullptr); }},
        {"126", [&](CS_AviAcsr& a) { return a.GetNextInconsistencyRegAvcHdContentId(&w, nullptr, &w); }},
        {"127", [](CS_AviAcsr& a) { return a.GetNextInconsistencyRegFilePath(64, nullptr); }},
        {"136", [&](CS_AviAcsr& a) { return a.GetInconsistencyMplsFileInfo(nullptr, &w); }},
        {"137", [](CS_AviAcsr& a) { return a.BeginInconsistencyAviAvcHdContentInfoLoad(nullptr); }},
        {"138", [](CS_AviAcsr& a) { return a.RunInconsistencyAviAvcHdContentInfoLoad(10, nullptr); }},
        {"140", [](CS_AviAcsr& a) { return a.BeginInconsistencyRealAvcHdContentInfoLoad(nullptr); }},
        {"141 times",
         [&](CS_AviAcsr& a) { return a.RunInconsistencyRealAvcHdContentInfoLoad(nullptr, nullptr, 1, profile); }},
        {"141 profile",
         [&](CS_AviAcsr& a) { return a.RunInconsistencyRealAvcHdContentInfoLoad(nullptr, times, 1, nullptr); }},
    };
    for (const Missing& m : missing) {
        w = 9;
        EXPECT_EQ(m.call(*acsr_), INT_ERCD_INVALID_PARAM) << m.what;
        EXPECT_EQ(w, 9u) << m.what << ": nothing written";
    }
    // The gate admits them; the repairer refuses each step out of its place, and the
    // outputs are cleared.
    for (const Call& c : calls()) {
        const std::string name = c.name;
        if (name == "StoreRepairValue" || name == "GetAviConsistencyTime" || name == "GetInconsistencyMplsFileInfo" ||
            name == "GetInconsistencyRealContentCount" || name == "GetInconsistencyContentInfo")
            continue;  // not gated by the repairer's state
        preset();
        EXPECT_EQ(c.call(*acsr_), INT_ERCD_SEQUENCE) << c.name;
        static const char* const kClearing[] = {
            "BeginAviContentInfoLoad", "RunAviContentInfoLoad", "RunRealContentInfoLoad", "RunRealMplsFileInfoLoad",
            "BeginInconsistencyRealContentInfoLoad", "BeginInconsistencyRegister",
            "GetNextInconsistencyRegAvcHdContentId", "BeginInconsistencyAviAvcHdContentInfoLoad",
            "RunInconsistencyAviAvcHdContentInfoLoad", "BeginInconsistencyRealAvcHdContentInfoLoad"};
        if (std::find(std::begin(kClearing), std::end(kClearing), name) != std::end(kClearing)) {
            EXPECT_EQ(w_[0], 0u) << c.name;
        }
        if (name == "GetNextInconsistencyRegFilePath") { EXPECT_EQ(path_[0], '\0'); }
    }
    // The value the caller stores is taken in any state; an empty path buffer is left alone.
    EXPECT_EQ(acsr_->StoreRepairValue(0xBEEF), 0u);
    char one = 'x';
    EXPECT_EQ(acsr_->GetNextInconsistencyRegFilePath(0, &one), INT_ERCD_SEQUENCE);
    EXPECT_EQ(one, 'x');
    ASSERT_EQ(acsr_->EndRepair(), 0u);
}

// The format version is asked of an agent of its own, which would stand beside an editor:
// while editing it is refused and the editor stays.
TEST_F(AviAcsrRepairApi, TheFormatVersionIsRefusedWhileEditingAndTheEditorStays) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    uint16_t version = 9;
    EXPECT_EQ(acsr_->GetFormatVersion(&version), INT_ERCD_SEQUENCE);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE);
    uint8_t exists = 0;
    uint32_t state = 0;
    acsr_->GetEditorState(&exists, &state);
    EXPECT_EQ(exists, 1);
    acsr_->GetAgentState(&exists, &state);
    EXPECT_EQ(exists, 0);
}

// The index files are renewed by the repairer alone, after the gate the identifier's tail
// required.
TEST_F(AviAcsrRepairApi, TheIndexFilesAreRenewedInTheRepairersModeOnly) {
    const uint8_t tail[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(acsr_->RenewAVIndexForRescue(tail, 1), INT_ERCD_SEQUENCE) << "idle";
    EXPECT_EQ(acsr_->RenewAVIndexForRescue(nullptr, 1), INT_ERCD_SEQUENCE) << "the gate first";
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(acsr_->RenewAVIndexForRescue(tail, 1), INT_ERCD_SEQUENCE) << "editing";
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    ASSERT_EQ(acsr_->BeginRepair(0), 0u);
    EXPECT_EQ(acsr_->RenewAVIndexForRescue(nullptr, 1), INT_ERCD_INVALID_PARAM);
    // A folder of the sandbox has no medium figures: the repairer's renewal fails on its
    // free-space check, and its failure comes back converted with the files to be formatted.
    EXPECT_EQ(acsr_->RenewAVIndexForRescue(tail, 1), INT_ERCD_INTERNAL);
    EXPECT_EQ(acsr_->GetFileState(nullptr), CS_AviFileState::NEED_FORMAT);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::REPAIRER_MODE);
    ASSERT_EQ(acsr_->EndRepair(), 0u);
}

}  // namespace acsr_api_repair_test

namespace acsr_api_repair_test {

// Code 232 asks the engine of the mode its own gate: the repairer's function 101, admitted
// in every state (the repair mode answered the internal failure before), the editor's 245;
// without an engine the gate refuses first.
TEST_F(AviAcsrRepairApi, TheEngineStateProbeAsksTheEngineOfTheMode) {
    EXPECT_EQ(acsr_->CheckEngineState232(nullptr), INT_ERCD_SEQUENCE) << "idle";
    ASSERT_EQ(acsr_->BeginRepair(0), 0u);
    EXPECT_EQ(acsr_->CheckEngineState232(nullptr), 0u) << "the repairer's own probe";
    const uint8_t record[16] = {};
    EXPECT_EQ(acsr_->CheckEngineState232(record), 0u) << "the record is not passed on";
    ASSERT_EQ(acsr_->EndRepair(), 0u);
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(acsr_->CheckEngineState232(nullptr), 0u) << "the idle editor admits its function 245";
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
}

}  // namespace acsr_api_repair_test
