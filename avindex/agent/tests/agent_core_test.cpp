// The agent as the accessor makes and deletes it, on a sandbox folder: its head and the
// objects it owns, the SDK's wrappers finding it, the clean-up of a creation failing at
// any allocation, the refusals, the dump, the gate of every API code in every state and
// the play-list check's moves between the states; the index opened by a file status pair.
#include <cstring>
#include <filesystem>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent_record.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace agent_core_test {

// Fixture shared by the six cases below. The agent keeps the addresses of the owner, file state,
// set definition and log rather than copies of its own, so these members have to outlive it;
// TearDown deletes the agent while they still exist.
class AviAgentCore : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        setDef_.Init(0x0101);
        state_.SetState(CS_AviFileState::NORMAL);
        std::filesystem::create_directories(sys::host_path(root_, true));
    }
    // The agent goes first, while its folder and the base fixture are still there. A case that
    // deleted its agent, or never made one, arrives with a null agent_, and deleting that also
    // returns 0, so no case needs a clean-up of its own.
    void TearDown() override {
        EXPECT_EQ(avi_DeleteAVIndexAgent(&owner_, &agent_), 0u);
        EXPECT_EQ(avi_sdk_GetEngines(&owner_).agent, nullptr);
        // With an error_code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(root_), ec);
        AviFolderCase::TearDown();
    }
    // The result is handed back unchecked so that cases can also provoke refusals and failed
    // allocations. The default prefix has to stay equal to root_, the folder SetUp creates.
    uint32_t make(const char* prefix = "/agent-case", uint32_t mediumStatus = AVI_MEDIUM_WRITABLE) {
        return avi_NewAVIndexAgent(&owner_, &state_, &setDef_, mediumStatus, support_, prefix, '/', &log_, &agent_);
    }
    // The dump goes to standard output, so it is captured around the one call. googletest holds a
    // single stdout capture at a time, so this must not be called inside another one.
    std::string dump() {
        ::testing::internal::CaptureStdout();
        avi_agent_Dump(agent_);
        return ::testing::internal::GetCapturedStdout();
    }
    CS_AviAcsr owner_;
    CS_AviLog log_;
    CS_VxAviDscDef setDef_;
    CS_AviFileState state_;
    const uint8_t support_[6] = {1, 1, 1, 0, 1, 1};
    // Null while there is no agent: creation fills it and deletion sets it back to null.
    avi_AVIndexAgent* agent_ = nullptr;
    const std::string root_ = "/agent-case";
};

TEST_F(AviAgentCore, ANewAgentHoldsItsObjectsIdleWithoutIndexAndTheSdkFindsIt) {
    ASSERT_EQ(make(), 0u);
    ASSERT_NE(agent_, nullptr);
    // A reference into the agent itself, so it must not be used after the deletion at the end of
    // this case.
    const avi_HandleHead& h = agent_->head;
    EXPECT_EQ(h.owner, &owner_);
    EXPECT_EQ(h.pFileState, &state_);
    EXPECT_EQ(h.setDef, &setDef_);
    EXPECT_EQ(std::memcmp(h.contSupport, support_, 6), 0);
    EXPECT_STREQ(h.prefix, "/agent-case");
    EXPECT_EQ(h.separator, '/');
    EXPECT_EQ(agent_->pLog, &log_);
    EXPECT_EQ(h.aviHandle, nullptr);
    EXPECT_EQ(h.rcstHandle, nullptr);
    EXPECT_EQ(avi_agent_GetState(agent_), AGNT_STATE_IDLE);
    EXPECT_EQ(avi_agent_GetCurState(agent_), AGNT_STATE_IDLE);
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).agent, agent_);
    EXPECT_EQ(avi_sdk_GetFileManager(&owner_), h.pAviFileMan);
    EXPECT_EQ(avi_agent_GetAviFileMan(agent_), h.pAviFileMan);
    EXPECT_EQ(avi_medium_GetState(h.mediumInfo), AVI_MEDIUM_WRITABLE);
    ASSERT_NE(h.pAviFileMan, nullptr);
    // The three paths are built from the prefix, the separator and fixed names; no index file has
    // to exist for that.
    EXPECT_STREQ(avi_man_GetOrigPropPath(h.pAviFileMan), "/agent-case/AVF_INFO/AVIN0001.INP");
    EXPECT_STREQ(avi_man_GetBkupPropPath(h.pAviFileMan), "/agent-case/AVF_INFO/AVIN0001.BNP");
    EXPECT_STREQ(avi_man_GetThumPictPath(h.pAviFileMan), "/agent-case/AVF_INFO/AVIN0001.INT");
    EXPECT_EQ(avi_man_GetOrigPropHandle(h.pAviFileMan)->backupSwitch, 0u) << "the agent's writes are not registered";
    ASSERT_NE(agent_->values.pEntryCache, nullptr);
    EXPECT_EQ(agent_->values.modifyState, AVI_MODIFY_COMPLETE);

    const std::string out = dump();
    EXPECT_NE(out.find("---------------------------\nAVIndex Agent\n---------------------------\n"
                       "   prefix : /agent-case\n   separator : /\n   qmf AVIndex Object : Not Exist\n"
                       "   state  : AGNT_STATE_IDLE\n   Av Index File \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("   default time zone offset : 0000\n   avindex modification time : Modify Complete\n"
                       "   avindex modification time : 00000000\n"
                       "   avindex modification time zone offset : 00000000\n"),
              std::string::npos)
        << out;

    // The medium's access mode goes to the agent's file objects.
    EXPECT_EQ(avi_agent_SetMediumStatus(agent_, AVI_MEDIUM_READ_ONLY), 0u);
    EXPECT_EQ(avi_medium_GetState(h.mediumInfo), AVI_MEDIUM_READ_ONLY);

    // A modification recorded: its time in eight hexadecimal digits and its zone.
    EXPECT_EQ(avi_agent_SetModifyTime(agent_, 0x1234ABCD, -540), 0u);
    EXPECT_EQ(agent_->values.modifyTimeSet, 1u);
    const std::string flushed = dump();
    EXPECT_NE(flushed.find("   avindex modification time : Need Flush\n   avindex modification time : 1234ABCD\n"
                           "   avindex modification time zone offset : -0000540\n"),
              std::string::npos)
        << flushed;

    // Deleted here rather than left to TearDown, so that the pointer, the SDK's registration and
    // the heap can be looked at afterwards. Zero live blocks means that the agent's own objects
    // went with it.
    EXPECT_EQ(avi_DeleteAVIndexAgent(&owner_, &agent_), 0u);
    EXPECT_EQ(agent_, nullptr);
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).agent, nullptr);
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
}

TEST_F(AviAgentCore, ACreationFailingAtAnyAllocationLeavesNothingBehind) {
    // Each pass makes the n-th allocation fail. Once n exceeds the number of allocations a
    // creation makes, nothing fails and the loop ends with a live agent: with k allocations it
    // stops at n = k + 1. The limit of 100 keeps a creation that fails every time from looping
    // forever.
    uint32_t n = 1;
    for (; n < 100; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        const uint32_t r = make();
        // Switched off before the checks, so the forced failure applies to the creation alone.
        qmf_avi_HostHeap_FailNth(0);
        if (r == 0) break;
        EXPECT_EQ(agent_, nullptr) << n;
        EXPECT_EQ(avi_sdk_GetEngines(&owner_).agent, nullptr) << n;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "allocation " << n << " failing leaves blocks";
    }
    EXPECT_GT(n, 3u) << "the agent, its cache, medium information and file manager";
    // Catches a loop that ran out at 100 without one success, which the count check above would
    // let pass.
    ASSERT_NE(agent_, nullptr);
}

TEST_F(AviAgentCore, RefusedArgumentsAndNullAgents) {
    const uint8_t support[6] = {};
    EXPECT_EQ(avi_NewAVIndexAgent(&owner_, &state_, &setDef_, 2, support, "/a", '/', &log_, nullptr), 4114u);
    // The fixture's own address serves as a recognisable non-null marker and is never used as an
    // agent. It shows that a missing set definition is refused before the output pointer is
    // written. It has to be cleared again below, or TearDown would try to delete it.
    agent_ = reinterpret_cast<avi_AVIndexAgent*>(this);
    EXPECT_EQ(avi_NewAVIndexAgent(&owner_, &state_, nullptr, 2, support, "/a", '/', &log_, &agent_), 4114u);
    EXPECT_EQ(agent_, reinterpret_cast<avi_AVIndexAgent*>(this)) << "untouched before the set definition is checked";
    agent_ = nullptr;
    // The prefix is 17 characters long with its leading slash. Here agent_ was already null, so
    // the check after it shows that no agent is handed out.
    EXPECT_EQ(make("/a-prefix-of-16ch"), 4114u);
    EXPECT_EQ(agent_, nullptr);
    EXPECT_EQ(avi_DeleteAVIndexAgent(&owner_, nullptr), 4114u);
    EXPECT_EQ(avi_DeleteAVIndexAgent(&owner_, &agent_), 0u) << "a null agent";
    EXPECT_EQ(avi_agent_Dump(nullptr), 0u);

    // Real output arguments, so that the null agent is what each call below is refused for. The 9
    // is a marker that must survive all of them.
    uint32_t value = 9;
    avi_AgentEntryCounts counts{};
    void* record = nullptr;
    char name[16] = {};
    avi_DateTime date{};
    const uint32_t results[] = {
        avi_agent_SetModifyTime(nullptr, 1, 0),
        avi_agent_SetMediumStatus(nullptr, 1),
        avi_agent_GetState(nullptr),
        avi_agent_SetState(nullptr, 0),
        avi_agent_CheckState(nullptr, 0),
        avi_agent_PrepareMplsCheck(nullptr, 1, 0),
        avi_agent_StartAviMplsCheck(nullptr, &value),
        avi_agent_ExecAviMplsCheck(nullptr, 1, &value),
        avi_agent_EndAviMplsCheck(nullptr),
        avi_agent_StartAviRealMplsCheck(nullptr, 1, &record),
        avi_agent_ExecAviRealMplsCheck(nullptr, 1, &value),
        avi_agent_EndAviRealMplsCheck(nullptr),
        avi_agent_FinishMplsCheck(nullptr, &value),
        avi_agent_CloseAVIndex(nullptr),
        avi_agent_OpenAVIndex(nullptr, 1, 0),
        avi_agent_GetEntryCounts(nullptr, &counts),
        avi_agent_JudgeContents(nullptr, 1, 0, &value),
        avi_agent_CheckCapacity(nullptr, &value),
        avi_agent_GetLastMovieFileInfo(nullptr, name, &date),
    };
    // A null agent gives 4105, distinct from the 4114 for a refused argument or state. The index
    // is printed because the array no longer tells which call failed.
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i) EXPECT_EQ(results[i], 4105u) << i;
    EXPECT_EQ(value, 9u);
}

TEST_F(AviAgentCore, EachStateAdmitsItsApiCodesOnly) {
    ASSERT_EQ(make(), 0u);
    struct {
        uint32_t state;
        uint64_t admitted;  // bit n: API code n
    } cases[] = {
        {AGNT_STATE_IDLE, 0x7EE07FFFull},
        {AGNT_STATE_AVI_MPLS_CHECK_WAIT, (1ull << 15) | (1ull << 21)},
        {AGNT_STATE_AVI_MPLS_CHECK, (1ull << 16) | (1ull << 17)},
        {AGNT_STATE_AVI_REAL_MPLS_CHECK_WAIT, (1ull << 15) | (1ull << 18) | (1ull << 21)},
        {AGNT_STATE_AVI_REAL_MPLS_CHECK, (1ull << 19) | (1ull << 20) | (1ull << 21)},
        {AGNT_STATE_END_MPLS_CHECK, (1ull << 18) | (1ull << 21)},
        {6, 0},
        {0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases) {
        // SetState stores whatever number it is given, even 6 or 0xFFFFFFFF; it is CheckState that
        // then admits no code.
        ASSERT_EQ(avi_agent_SetState(agent_, c.state), 0u);
        EXPECT_EQ(avi_agent_GetState(agent_), c.state);
        // Codes run past 31 to cover numbers beyond the highest admitted one. The mask is 64 bits
        // wide for this reason: shifting a 32-bit value by 32 or more is undefined.
        for (uint32_t code = 0; code < 40; ++code)
            EXPECT_EQ(avi_agent_CheckState(agent_, code), ((c.admitted >> code) & 1) != 0 ? 0u : 4114u)
                << "state " << c.state << " code " << code;
        EXPECT_STREQ(avi_agent_GetStateStr(c.state), c.state == 0 ? "AGNT_STATE_IDLE" : "Invalid State");
    }
    // In the middle of a check the dump names no state.
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_AVI_MPLS_CHECK), 0u);
    EXPECT_NE(dump().find("   state  : Invalid State\n"), std::string::npos);
    // Operations of the idle state are refused in another.
    uint32_t value = 0;
    // The pairs used here are accepted in the idle state, so 4114 can only come from the state and
    // not from the arguments.
    EXPECT_EQ(avi_agent_OpenAVIndex(agent_, 0, 0), 4114u);
    EXPECT_EQ(avi_agent_PrepareMplsCheck(agent_, 1, 0), 4114u);
    EXPECT_EQ(avi_agent_FinishMplsCheck(agent_, &value), 4114u) << "not while phase 1 runs";
    EXPECT_EQ(avi_agent_GetState(agent_), AGNT_STATE_AVI_MPLS_CHECK);
}

TEST_F(AviAgentCore, ThePlayListCheckIsPreparedFromAPairAndFinishedFromEveryStateButPhaseOne) {
    ASSERT_EQ(make(), 0u);
    struct {
        uint32_t kind, target;
        uint32_t result;
        uint32_t fileState;
    } pairs[] = {
        {0, 5, 0, CS_AviFileState::NEED_FORMAT},
        {1, 2, 0, CS_AviFileState::NORMAL},
        {7, 1, 0, CS_AviFileState::NORMAL},
        {2, 1, 0, CS_AviFileState::NEED_ORIGINAL_RESTORE},
        {2, 2, 0, CS_AviFileState::NEED_BACKUP_RESTORE},
        {2, 3, 0, CS_AviFileState::NORMAL},
        {2, 0, 4114, CS_AviFileState::UNKNOWN},
        {2, 4, 4114, CS_AviFileState::UNKNOWN},
    };
    for (const auto& p : pairs) {
        // Both states are reset on each pass: an accepted pair leaves the agent waiting, where
        // another preparation would be refused, and UNKNOWN shows that a refused pair wrote no
        // file state.
        state_.SetState(CS_AviFileState::UNKNOWN);
        ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_IDLE), 0u);
        EXPECT_EQ(avi_agent_PrepareMplsCheck(agent_, p.kind, p.target), p.result) << p.kind << "," << p.target;
        EXPECT_EQ(state_.GetState(), p.fileState) << p.kind << "," << p.target;
        EXPECT_EQ(avi_agent_GetState(agent_), p.result == 0 ? AGNT_STATE_AVI_MPLS_CHECK_WAIT : AGNT_STATE_IDLE);
    }

    // Phase 1 cannot begin on a medium without index files: the state stays and the file
    // state is no longer judged.
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_IDLE), 0u);
    // The pair (1, 0) sets the file state to NORMAL, so the UNKNOWN found below is the work of the
    // failed start.
    ASSERT_EQ(avi_agent_PrepareMplsCheck(agent_, 1, 0), 0u);
    uint32_t count = 7;
    EXPECT_NE(avi_agent_StartAviMplsCheck(agent_, &count), 0u);
    EXPECT_EQ(avi_agent_GetState(agent_), AGNT_STATE_AVI_MPLS_CHECK_WAIT);
    EXPECT_EQ(state_.GetState(), CS_AviFileState::UNKNOWN);
    EXPECT_EQ(agent_->head.rcstHandle, nullptr);

    // Finished without a result: consistent, and idle again.
    for (uint32_t state : {AGNT_STATE_IDLE, AGNT_STATE_AVI_MPLS_CHECK_WAIT, AGNT_STATE_AVI_REAL_MPLS_CHECK_WAIT,
                           AGNT_STATE_AVI_REAL_MPLS_CHECK}) {
        // The state is forced without running any phase, so there is no comparison result to
        // report. The 9 shows that the answer 1 is really written.
        ASSERT_EQ(avi_agent_SetState(agent_, state), 0u);
        uint32_t consistent = 9;
        EXPECT_EQ(avi_agent_FinishMplsCheck(agent_, &consistent), 0u) << state;
        EXPECT_EQ(consistent, 1u) << state;
        EXPECT_EQ(avi_agent_GetState(agent_), AGNT_STATE_IDLE) << state;
    }
}

TEST_F(AviAgentCore, TheIndexOpensByAPairAndAFailureLeavesTheFileStateUnjudged) {
    ASSERT_EQ(make(), 0u);
    // Format needed: no file is read and no index object is kept.
    EXPECT_EQ(avi_agent_OpenAVIndex(agent_, 0, 0), 0u);
    EXPECT_EQ(state_.GetState(), CS_AviFileState::NEED_FORMAT);
    EXPECT_EQ(agent_->head.aviHandle, nullptr);
    EXPECT_EQ(agent_->values.defaultValue, 90000u) << "the index values reset";
    // A refused pair changes nothing.
    EXPECT_EQ(avi_agent_OpenAVIndex(agent_, 2, 7), 4114u);
    EXPECT_EQ(state_.GetState(), CS_AviFileState::NEED_FORMAT);
    // The property file the pair names is missing: the index object made for it is kept
    // until the index is closed, the file state is unknown.
    for (uint32_t target : {0u, 1u, 2u}) {
        // Set to NORMAL before each try, so UNKNOWN must come from the failed opening. The pairs
        // tried are (1, 0), (2, 1) and (2, 2), one after another without closing in between.
        state_.SetState(CS_AviFileState::NORMAL);
        const uint32_t kind = target == 0 ? 1 : 2;
        EXPECT_NE(avi_agent_OpenAVIndex(agent_, kind, target), 0u) << target;
        EXPECT_EQ(state_.GetState(), CS_AviFileState::UNKNOWN) << target;
        // The accessor and the agent's head each give the index object, and the two have to agree
        // even after a failure.
        EXPECT_EQ(GetAviHandle(&owner_), agent_->head.aviHandle);
    }
    EXPECT_EQ(avi_agent_CloseAVIndex(agent_), 0u);
    EXPECT_EQ(agent_->head.aviHandle, nullptr);
    uint32_t value = 9;
    // A missing output gives 4119, different from the 4105 of a missing agent.
    EXPECT_EQ(avi_agent_JudgeContents(agent_, 1, 0, nullptr), 4119u);
    EXPECT_NE(avi_agent_CheckCapacity(agent_, &value), 0u) << "without index files";
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(state_.GetState(), CS_AviFileState::UNKNOWN);
}

TEST_F(AviAgentCore, TheEntryCountsComeFromTheCacheInTheAccessorsOrder) {
    ASSERT_EQ(make(), 0u);
    EXPECT_EQ(avi_agent_GetEntryCounts(agent_, nullptr), 4119u);
    avi_EntryCache* cache = agent_->values.pEntryCache;
    for (uint32_t kind = 0; kind < 6; ++kind) {
        // Each counter gets a number of its own, hundreds for the group and units for the kind, so
        // a swapped field shows up by its value.
        ASSERT_EQ(avi_cache_SetContentNum(cache, kind, 100 + kind), 0u);
        ASSERT_EQ(avi_cache_SetDateNum(cache, kind, 200 + kind), 0u);
    }
    for (uint32_t kind = 1; kind <= 2; ++kind) {
        ASSERT_EQ(avi_cache_SetPlaylistContentNum(cache, kind, 300 + kind), 0u);
        ASSERT_EQ(avi_cache_SetPlaylistNum(cache, kind, 400 + kind), 0u);
    }
    ASSERT_EQ(avi_cache_SetGrowthState(cache, 2), 0u);
    ASSERT_EQ(avi_cache_SetPropFilesValid(cache, 1), 0u);
    avi_AgentEntryCounts counts;
    // Filled with a pattern first, so a field the call leaves out would read 0xEEEEEEEE instead of
    // a chance match.
    std::memset(&counts, 0xEE, sizeof counts);
    ASSERT_EQ(avi_agent_GetEntryCounts(agent_, &counts), 0u);
    // Contents and dates come in kind order 2, 1, 0, 4, 5, 3, play lists with kind 2 before 1,
    // then the growth state and the validity flag. The comparison is bytewise, so the structure
    // has to begin with these 18 values as adjacent 32-bit fields.
    const uint32_t want[18] = {102, 101, 100, 104, 105, 103, 202, 201, 200, 204, 205, 203, 302, 301, 402, 401, 2, 1};
    EXPECT_EQ(std::memcmp(&counts, want, sizeof want), 0);
    // Not while a check runs.
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_AVI_REAL_MPLS_CHECK), 0u);
    EXPECT_EQ(avi_agent_GetEntryCounts(agent_, &counts), 4114u);
}

}  // namespace agent_core_test
