// The accessor's content queries outside the editor's mode, without their arguments and on an
// editor that has read no index: refused by the gate, as invalid or with the editor's fault,
// their outputs cleared; the searches by path refusing a file missing on the medium; and the
// withdrawn queries the gate refuses in every state.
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

namespace acsr_query_gate_test {

class AviAcsrQueryGate : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-query-gate-" + std::to_string(getpid()));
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
    // Every query of the step once, with its arguments given; the results in order.
    std::vector<uint32_t> AskAll(CS_AviAcsr& a) {
        std::vector<uint32_t> results;
        const CS_AviEntryPos at{1, 1};
        uint8_t flag = 0;
        uint32_t w[4] = {};
        uint64_t length = 0;
        uint8_t record[16] = {};
        char path[64];
        char* paths[1] = {path};
        uint32_t sizes[4] = {};
        CS_AviDateTime t{};
        results.push_back(a.GetMemberFileCount(1, 0, &at, &flag, &w[0]));
        results.push_back(a.GetMemberFileCount(1, 1, &at, &flag, &w[0]));
        results.push_back(a.GetAccessPath(0, 0, &at, 0, sizeof path, 1, path, &w[0], &length, &w[1], &w[2], record));
        results.push_back(a.GetAccessPath(0, 1, &at, 0, sizeof path, 1, path, &w[0], &length, &w[1], &w[2], record));
        CS_AviEntryPos to{};
        for (uint32_t kind : {0u, 1u}) {
            results.push_back(a.GetNextAccessPath(0, kind, &at, 0, sizeof path, 1, &flag, path, &to, &w[0], &w[1],
                                                  &w[2], &w[3], record));
            results.push_back(a.GetPrevAccessPath(0, kind, &at, 0, sizeof path, 1, &flag, path, &to, &w[0], &w[1],
                                                  &w[2], &w[3], record));
        }
        uint8_t attribute[56];
        results.push_back(a.GetEntryAttribute(1, sizeof path, path, attribute));
        CS_AviEntryPos out{};
        uint64_t totals[2] = {};
        results.push_back(a.GetMarkPosition(1, &out, &w[0]));
        results.push_back(a.GetPlayListRefCount(1, &at, 1, &w[0]));
        results.push_back(a.GetContentSummary(1, 0, &at, 0, 1, &w[0], &totals[0], &totals[1]));
        results.push_back(a.GetContentSummary(1, 1, &at, 0, 1, &w[0], &totals[0], &totals[1]));
        results.push_back(a.GetMplsPosition(&at, &w[0], &w[1], &w[2]));
        results.push_back(a.FindDCFContentByPath("/acsr-qgate/DCIM/100MSDCF/DSC00001.JPG", &flag, &out));
        results.push_back(a.FindM2PSContentByPath("/acsr-qgate/MP_ROOT/100ANV01/MAH00001.MPG", 1, &t, &flag, &out));
        results.push_back(a.GetDateContentsCount(0, 1, &w[0]));
        results.push_back(a.GetDateDurationTime(1, 0, 1, 1, 1, &w[0], &w[1]));
        results.push_back(a.GetDateDurationTime(1, 1, 1, 1, 1, &w[0], &w[1]));
        results.push_back(a.GetDateFirstCreationTime(0, 1, &t));
        results.push_back(a.GetDateFileSizes(0, 1, 1, 4, sizes, &w[0], &w[1], &w[2]));
        results.push_back(a.GetDateAccessPaths(0, 1, 1, 1, sizeof path, paths, &w[0], &w[1], &w[2]));
        return results;
    }
    static std::vector<uint32_t> AskWithdrawn(CS_AviAcsr& a) {
        uint32_t w = 0;
        char path[8];
        uint8_t two[20];
        uint32_t pair[2];
        uint8_t four[4];
        return {a.GetContentFileAttribute(0, 0, 0, sizeof path, path, two, pair), a.GetDateFileSizesAndStates(0),
                a.GetDateFileStatesAndPaths(0), a.GetContentEntryId(0, 1, 1, &w), a.GetContentPairs(0, 0, four)};
    }
    static constexpr const char* kRoot = "/acsr-qgate";
    CS_AviAcsr* acsr_ = nullptr;
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrQueryGate, TheQueriesAreRefusedOutsideTheEditorsMode) {
    ASSERT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::IDLE);
    for (uint32_t r : AskAll(*acsr_)) EXPECT_EQ(r, INT_ERCD_SEQUENCE);
    ASSERT_EQ(acsr_->BeginRepair(0), 0u);
    for (uint32_t r : AskAll(*acsr_)) EXPECT_EQ(r, INT_ERCD_SEQUENCE) << "in a repair";
    ASSERT_EQ(acsr_->EndRepair(), 0u);
    CS_AviAcsr fresh;
    for (uint32_t r : AskAll(fresh)) EXPECT_EQ(r, INT_ERCD_SEQUENCE) << "before Init";
}

// The gate takes their codes for internal steps of none of its states.
TEST_F(AviAcsrQueryGate, TheWithdrawnQueriesAreRefusedInEveryState) {
    CS_AviAcsr fresh;
    for (uint32_t r : AskWithdrawn(fresh)) EXPECT_EQ(r, INT_ERCD_INTERNAL) << "before Init";
    for (uint32_t r : AskWithdrawn(*acsr_)) EXPECT_EQ(r, INT_ERCD_INTERNAL) << "idle";
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    for (uint32_t r : AskWithdrawn(*acsr_)) EXPECT_EQ(r, INT_ERCD_INTERNAL) << "editing";
    ASSERT_EQ(acsr_->BeginRepair(0), 0u);
    for (uint32_t r : AskWithdrawn(*acsr_)) EXPECT_EQ(r, INT_ERCD_INTERNAL) << "repairing";
}

TEST_F(AviAcsrQueryGate, MissingArgumentsAreRefusedAsInvalid) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const CS_AviEntryPos at{1, 1};
    uint8_t flag = 0, record[16] = {};
    uint32_t w = 0, w2 = 0, w3 = 0;
    uint64_t length = 0;
    char path[64];
    char* paths[1] = {path};
    uint32_t sizes[4] = {};
    EXPECT_EQ(acsr_->GetMemberFileCount(1, 0, nullptr, &flag, &w), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetMemberFileCount(1, 0, &at, nullptr, &w), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetMemberFileCount(1, 1, &at, &flag, nullptr), INT_ERCD_INVALID_PARAM);
    struct PathCase {
        bool path, position, duration, length, members, state, record;
        uint8_t check;
    };
    const PathCase cases[] = {
        {false, true, true, true, true, true, true, 1}, {true, false, true, true, true, true, true, 1},
        {true, true, false, true, true, true, true, 1}, {true, true, true, false, true, true, true, 1},
        {true, true, true, true, false, true, true, 1}, {true, true, true, true, true, false, true, 1},
        {true, true, true, true, true, true, false, 1},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(acsr_->GetAccessPath(0, 0, c.position ? &at : nullptr, 0, sizeof path, c.check,
                                       c.path ? path : nullptr, c.duration ? &w : nullptr,
                                       c.length ? &length : nullptr, c.members ? &w2 : nullptr,
                                       c.state ? &w3 : nullptr, c.record ? record : nullptr),
                  INT_ERCD_INVALID_PARAM)
            << c.path << c.position << c.duration << c.length << c.members << c.state << c.record;
    }
    CS_AviEntryPos to{};
    uint32_t w4 = 0;
    EXPECT_EQ(acsr_->GetNextAccessPath(0, 0, &at, 0, sizeof path, 0, nullptr, path, &to, &w, &w2, &w3, nullptr,
                                       nullptr),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetNextAccessPath(0, 0, &at, 0, sizeof path, 0, &flag, path, nullptr, &w, &w2, &w3, nullptr,
                                       nullptr),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetPrevAccessPath(0, 0, &at, 0, sizeof path, 1, &flag, path, &to, &w, &w2, &w3, &w4, nullptr),
              INT_ERCD_INVALID_PARAM)
        << "a check needs its record";
    EXPECT_EQ(acsr_->GetPrevAccessPath(0, 1, nullptr, 0, sizeof path, 0, &flag, path, &to, &w, &w2, &w3, nullptr,
                                       nullptr),
              INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateContentsCount(0, 1, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateDurationTime(1, 0, 1, 1, 1, nullptr, &w), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateDurationTime(1, 1, 1, 1, 1, &w, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateFirstCreationTime(0, 1, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateFileSizes(0, 1, 1, 4, nullptr, &w, &w2, &w3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateFileSizes(0, 1, 1, 4, sizes, &w, &w2, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateAccessPaths(0, 1, 1, 1, sizeof path, nullptr, &w, &w2, &w3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetDateAccessPaths(0, 1, 1, 1, sizeof path, paths, nullptr, &w2, &w3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE);
}

TEST_F(AviAcsrQueryGate, AnEditorWithoutAnIndexAnswersItsFaultWithTheOutputsCleared) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const CS_AviEntryPos at{1, 1};
    uint8_t flag = 9, record[16] = {};
    uint32_t w = 9, w2 = 9, w3 = 9;
    uint64_t length = 9;
    char path[64] = "stale";
    uint32_t sizes[4] = {};
    EXPECT_NE(acsr_->GetMemberFileCount(1, 0, &at, &flag, &w), 0u);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(w, 0u);
    w = 9;
    EXPECT_NE(acsr_->GetAccessPath(0, 0, &at, 0, sizeof path, 1, path, &w, &length, &w2, &w3, record), 0u);
    EXPECT_EQ(path[0], '\0');
    EXPECT_EQ(w, 0u);
    w = 9;
    EXPECT_NE(acsr_->GetDateContentsCount(0, 1, &w), 0u);
    EXPECT_EQ(w, 0u);
    w = w2 = 9;
    EXPECT_NE(acsr_->GetDateDurationTime(1, 0, 1, 1, 1, &w, &w2), 0u);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(w2, 0u);
    CS_AviDateTime t{540, 2009, 1, 1, 1, 1, 1};
    EXPECT_NE(acsr_->GetDateFirstCreationTime(0, 1, &t), 0u);
    EXPECT_EQ(t.year, 0);
    w = w2 = w3 = 9;
    EXPECT_NE(acsr_->GetDateFileSizes(0, 1, 1, 4, sizes, &w, &w2, &w3), 0u);
    EXPECT_EQ(w + w2 + w3, 0u);
    EXPECT_EQ(acsr_->GetMainState(nullptr), CS_AviMainState::EDITOR_MODE) << "a query's failure keeps the editor";
}

TEST_F(AviAcsrQueryGate, TheMarkPlayListSummaryAndMplsQueriesCheckTheirArgumentsAndClearTheirOutputs) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const CS_AviEntryPos at{1, 1};
    CS_AviEntryPos out{9, 9};
    uint32_t w = 9, w2 = 9, w3 = 9;
    uint64_t first = 9, second = 9;
    EXPECT_EQ(acsr_->GetMarkPosition(1, nullptr, &w), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetMarkPosition(1, &out, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_NE(acsr_->GetMarkPosition(1, &out, &w), 0u) << "no index read";
    EXPECT_EQ(out.listNo + out.contentNo + w, 0u);
    EXPECT_EQ(acsr_->GetPlayListRefCount(1, nullptr, 1, &w), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetPlayListRefCount(1, &at, 1, nullptr), INT_ERCD_INVALID_PARAM);
    w = 9;
    EXPECT_NE(acsr_->GetPlayListRefCount(1, &at, 1, &w), 0u);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(acsr_->GetContentSummary(1, 0, &at, 0, 1, nullptr, &first, &second), INT_ERCD_INVALID_PARAM)
        << "a check needs its state";
    EXPECT_EQ(acsr_->GetContentSummary(1, 1, &at, 0, 0, nullptr, nullptr, &second), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetContentSummary(1, 1, nullptr, 0, 0, nullptr, &first, &second), INT_ERCD_INVALID_PARAM);
    EXPECT_NE(acsr_->GetContentSummary(1, 1, &at, 0, 0, nullptr, &first, &second), 0u);
    EXPECT_EQ(first + second, 0u);
    EXPECT_EQ(acsr_->GetMplsPosition(nullptr, &w, &w2, &w3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetMplsPosition(&at, &w, &w2, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_NE(acsr_->GetMplsPosition(&at, &w, &w2, &w3), 0u);
}

TEST_F(AviAcsrQueryGate, TheSearchesByPathTakeAFileOnTheMedium) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    const std::string still = std::string(kRoot) + "/DCIM/100MSDCF/DSC00001.JPG";
    const std::string movie = std::string(kRoot) + "/MP_ROOT/100ANV01/MAH00001.MPG";
    const std::string outside = std::string(kRoot) + "/OTHER/DSC00001.JPG";
    for (const std::string& p : {still, movie, outside}) {
        const std::filesystem::path host = sys::host_path(p.c_str(), true);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host) << "x";
    }
    const CS_AviDateTime t{540, 2026, 12, 18, 9, 0, 0};
    uint8_t found = 9;
    CS_AviEntryPos at{9, 9};
    EXPECT_EQ(acsr_->FindDCFContentByPath(nullptr, &found, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->FindDCFContentByPath(still.c_str(), nullptr, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->FindM2PSContentByPath(movie.c_str(), 1, nullptr, &found, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->FindM2PSContentByPath(movie.c_str(), 1, &t, &found, nullptr), INT_ERCD_INVALID_PARAM);
    const std::string missing = std::string(kRoot) + "/DCIM/100MSDCF/DSC00009.JPG";
    EXPECT_EQ(acsr_->FindDCFContentByPath(missing.c_str(), &found, &at), INT_ERCD_INVALID_PARAM) << "no such file";
    EXPECT_EQ(found, 0);
    EXPECT_EQ(at.listNo + at.contentNo, 0u);
    EXPECT_EQ(acsr_->FindM2PSContentByPath(missing.c_str(), 1, &t, &found, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->FindDCFContentByPath(outside.c_str(), &found, &at), INT_ERCD_INVALID_PARAM)
        << "outside the root folders";
    // a file on the medium reaches the editor, whose searches are not built yet
    EXPECT_NE(acsr_->FindDCFContentByPath(still.c_str(), &found, &at), 0u);
    EXPECT_NE(acsr_->FindDCFContentByPath(still.c_str(), &found, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_NE(acsr_->FindM2PSContentByPath(movie.c_str(), 1, &t, &found, &at), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(found, 0);
}

}  // namespace acsr_query_gate_test
