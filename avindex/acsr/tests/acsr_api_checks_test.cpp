// The accessor's checks and rescues of the index files on a folder of the sandbox that
// holds no index: each question asked of an agent made for it while idle and gone after
// it, refused in the editor's mode; the judgement of a medium without index files, the
// rescues without their source file and the types refused; the MPLS file check begun with
// the agent it keeps until its end, and in the editor's own states; the owner id, the
// salvage test and a difference-dubbing half; the missing outputs refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "platform/sys/sys.h"

namespace acsr_api_checks_test {

// The cases call the accessor over an empty folder and judge it by return codes, main state and
// the presence and state of its agent or editor. With no index to read, a call that gets past its
// mode check often fails later with another code, and that difference is what many checks rest on.
// SetUp points the sandbox at a directory of this process before it creates the folder and
// initialises the accessor. Cases that enter the editor's or repairer's mode leave it with the
// matching delete call, and an MPLS check is closed by its End call even when its Begin failed.
class AviAcsrChecksApi : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps test processes running at the same time out of each other's
        // sandbox. The root has to be set before host_path is asked for a path under it.
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-checks-" + std::to_string(getpid()));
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
        acsr_->SetReadOnlyFlag(0);
    }
    void TearDown() override {
        delete acsr_;
        m_mgr.Stop();
        // The error_code overload keeps a failed removal from throwing out of TearDown. The whole
        // sandbox root goes, not just the accessor's folder, and only after the accessor and
        // manager are done.
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path("/"), ec);
    }
    uint32_t State() { return acsr_->GetMainState(nullptr); }
    bool HasAgent() {
        uint8_t exists = 9;
        uint32_t state = 0;
        acsr_->GetAgentState(&exists, &state);
        return exists != 0;
    }
    uint32_t AgentState() {
        uint8_t exists = 0;
        // 99 stands for "no agent" and also shows up if an existing agent's state was not written;
        // the cases expect 0 or 1 from a live one.
        uint32_t state = 99;
        acsr_->GetAgentState(&exists, &state);
        return exists != 0 ? state : 99;
    }
    uint32_t EditorState() {
        uint8_t exists = 0;
        // As in AgentState, 99 means there is no editor. The cases here meet the editor's states
        // 0, 10 and 11.
        uint32_t state = 99;
        acsr_->GetEditorState(&exists, &state);
        return exists != 0 ? state : 99;
    }
    static constexpr const char* kRoot = "/acsr-checks";
    CS_AviAcsr* acsr_ = nullptr;
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrChecksApi, EachQuestionHasAnAgentOfItsOwnWhileIdleAndIsRefusedWhileEditing) {
    uint32_t info = 0, type = 0, word = 0, second = 0;
    uint8_t flag = 0;
    const uint32_t pair[2] = {1, 0};
    // The lambdas give calls of different signatures one type, so both loops can run the same
    // table. Their outputs are captured by reference and shared between entries; only the return
    // codes are compared.
    const struct {
        const char* name;
        std::function<uint32_t()> call;
        bool editorsToo;  // answered by the editor in its mode
    } cases[] = {
        {"OriginalRescue", [&] { return acsr_->OriginalRescue(); }, false},
        {"BackupRescue", [&] { return acsr_->BackupRescue(); }, false},
        {"GetRescueInfo", [&] { return acsr_->GetRescueInfo(&info, &type); }, false},
        {"RescueFile", [&] { return acsr_->RescueFile(2); }, false},
        {"CloseAllAVIndexFiles", [&] { return acsr_->CloseAllAVIndexFiles(); }, false},
        {"CheckRescueInfo", [&] { return acsr_->CheckRescueInfo(&info, &type); }, false},
        {"Rescue", [&] { return acsr_->Rescue(1); }, false},
        {"GetThumbnailRescueInfo", [&] { return acsr_->GetThumbnailRescueInfo(pair, &info, &type); }, false},
        {"IsBackupFileSame", [&] { return acsr_->IsBackupFileSame(&flag); }, false},
        {"CheckThumbnailFile", [&] { return acsr_->CheckThumbnailFile(); }, false},
        {"GetSalvageType", [&] { return acsr_->GetSalvageType(&flag); }, false},
        {"CheckM2psContentsForState", [&] { return acsr_->CheckM2psContentsForState(1, 0, &word); }, true},
        {"GetIndexHeaderValue", [&] { return acsr_->GetIndexHeaderValue(pair, &word, &second); }, true},
        {"GetFileSizeState", [&] { return acsr_->GetFileSizeState(&word); }, true},
    };
    for (const auto& c : cases) {
        // Only the sequence error is ruled out. OriginalRescue, for one, returns
        // INT_ERCD_NO_AVI_FILE on this empty folder, which still proves that the idle state
        // admitted it.
        EXPECT_NE(c.call(), INT_ERCD_SEQUENCE) << c.name;
        EXPECT_EQ(State(), CS_AviMainState::IDLE) << c.name;
        EXPECT_FALSE(HasAgent()) << c.name << ": the agent lives for one question";
    }
    // An ASSERT, because the second loop means nothing unless the accessor really is in the
    // editor's mode.
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    for (const auto& c : cases) {
        // The last three entries are answered in this mode and the eleven before them are refused.
        // The unbraced if and else are sound because GoogleTest's macros guard against a dangling
        // else.
        if (c.editorsToo) EXPECT_NE(c.call(), INT_ERCD_SEQUENCE) << c.name << " is the editor's in its mode";
        else EXPECT_EQ(c.call(), INT_ERCD_SEQUENCE) << c.name;
        EXPECT_EQ(State(), CS_AviMainState::EDITOR_MODE) << c.name;
        EXPECT_FALSE(HasAgent()) << c.name;
    }
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
}

TEST_F(AviAcsrChecksApi, AMediumWithoutIndexFilesNeedsAFormatAndHasNothingToRescueFrom) {
    // The outputs start at 7, so the zeros expected below must have been written by the call. They
    // are set to 7 again before the second question for the same reason.
    uint32_t info = 7, type = 7;
    EXPECT_EQ(acsr_->GetRescueInfo(&info, &type), 0u);
    EXPECT_EQ(info, 0u) << "no rescue possible: a format";
    EXPECT_EQ(type, 0u);
    info = type = 7;
    EXPECT_EQ(acsr_->CheckRescueInfo(&info, &type), 0u);
    EXPECT_EQ(info, 0u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(acsr_->OriginalRescue(), INT_ERCD_NO_AVI_FILE) << "no backup to copy";
    EXPECT_EQ(acsr_->BackupRescue(), INT_ERCD_NO_AVI_FILE) << "no original to copy";
    // The two numbered calls cover both directions: RescueFile(1) lacks the backup and Rescue(2)
    // lacks the original.
    EXPECT_EQ(acsr_->RescueFile(1), INT_ERCD_NO_AVI_FILE);
    EXPECT_EQ(acsr_->Rescue(2), INT_ERCD_NO_AVI_FILE);
    EXPECT_EQ(acsr_->CheckThumbnailFile(), INT_ERCD_NO_AVI_FILE) << "no index folder";
    uint8_t same = 9;
    // With both files absent the comparison still succeeds as a call and answers 0, so a caller
    // cannot read 0 as "both exist but differ".
    EXPECT_EQ(acsr_->IsBackupFileSame(&same), 0u);
    EXPECT_EQ(same, 0);
    // A pair naming neither file reads none of them.
    const uint32_t none[2] = {0, 0};
    uint32_t value = 9, second = 9;
    EXPECT_EQ(acsr_->GetIndexHeaderValue(none, &value, &second), 0u);
    // One sum checks both outputs: if only one of them were cleared from 9, the total would be 9
    // and not 0.
    EXPECT_EQ(value + second, 0u);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasAgent());
}

TEST_F(AviAcsrChecksApi, ARescueByNumberTakesOnlyItsTypesAndAnUnknownOneIsAskedAsNone) {
    // RescueFile takes 1 and 2 only, and its neighbours 0 and 3 are turned away on both sides of
    // that range.
    EXPECT_EQ(acsr_->RescueFile(0), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->RescueFile(3), INT_ERCD_INVALID_PARAM) << "the size-full rescue is not asked for by number";
    EXPECT_FALSE(HasAgent()) << "refused before any agent";
    // Rescue has no such early refusal: 7 is passed on as type 0 and refused by the agent, so 7
    // and 0 end in the same code. The agent must be gone afterwards even though it failed.
    EXPECT_EQ(acsr_->Rescue(7), INT_ERCD_INVALID_PARAM) << "the agent refuses type 0";
    EXPECT_EQ(acsr_->Rescue(0), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasAgent());
}

TEST_F(AviAcsrChecksApi, MissingOutputsAreRefusedAndSomeAreClearedBeforeTheGate) {
    uint32_t word = 9;
    const uint32_t pair[2] = {1, 0};
    // The missing output is moved between the first and the last argument across these calls, so a
    // check of only one pointer would not pass them all.
    EXPECT_EQ(acsr_->GetRescueInfo(nullptr, &word), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->CheckRescueInfo(&word, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetThumbnailRescueInfo(nullptr, &word, &word), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetIndexHeaderValue(pair, nullptr, &word), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetIndexHeaderValue(nullptr, &word, &word), INT_ERCD_INVALID_PARAM) << "the agent's two words";
    EXPECT_EQ(acsr_->IsBackupFileSame(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetFileSizeState(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->CheckM2psContentsForState(1, 0, nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->EndMplsFileInfoCheck(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetSalvageType(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_FALSE(HasAgent());
    // In the repairer's mode the header value and the comparison still refuse a missing
    // output first, and the comparison's flag reads 0 before the gate refuses it.
    ASSERT_EQ(acsr_->NewRepairer(0), 0u);
    // This mode refuses the comparison with a sequence error, as the call with a valid flag shows
    // below. Getting the parameter error here proves that the pointer is checked before the mode.
    EXPECT_EQ(acsr_->IsBackupFileSame(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->GetIndexHeaderValue(pair, &word, nullptr), INT_ERCD_INVALID_PARAM);
    uint8_t same = 9;
    EXPECT_EQ(acsr_->IsBackupFileSame(&same), INT_ERCD_SEQUENCE);
    // The flag went from 9 to 0 although the call failed, so a caller that ignores the return code
    // reads "not the same".
    EXPECT_EQ(same, 0);
    uint32_t value = 9, second = 9;
    EXPECT_NE(acsr_->GetIndexHeaderValue(nullptr, &value, &second), INT_ERCD_INVALID_PARAM)
        << "the repairer reads its own index, without the agent's words";
    EXPECT_EQ(value + second, 0u);
    ASSERT_EQ(acsr_->DeleteRepairer(), 0u);
}

TEST_F(AviAcsrChecksApi, TheMplsCheckKeepsItsAgentFromItsBeginToItsEnd) {
    uint8_t flag = 0;
    // Ending without a begin is allowed and answers 1. The flag starts at 0, so the 1 must come
    // from the call.
    EXPECT_EQ(acsr_->EndMplsFileInfoCheck(&flag), 0u);
    EXPECT_EQ(flag, 1) << "no check ran";
    uint32_t count = 9;
    EXPECT_EQ(acsr_->BeginAviMplsFileInfoLoadForCheck(&count), INT_ERCD_SEQUENCE) << "no check begun";
    // The count is cleared from 9 even though the call was refused.
    EXPECT_EQ(count, 0u);
    // Unlike the one-shot questions, this agent outlives the call that made it, and the accessor
    // stays in the agent's mode until EndMplsFileInfoCheck.
    ASSERT_EQ(acsr_->BeginMplsFileInfoCheck(1, 0), 0u);
    EXPECT_EQ(State(), CS_AviMainState::AGENT_MODE);
    EXPECT_EQ(AgentState(), 1u) << "waiting for the index phase";
    EXPECT_EQ(acsr_->BeginMplsFileInfoCheck(1, 0), INT_ERCD_INTERNAL) << "one check at a time";
    // The folder holds no index: the phase cannot begin and the agent waits as it was.
    EXPECT_NE(acsr_->BeginAviMplsFileInfoLoadForCheck(&count), 0u);
    EXPECT_EQ(AgentState(), 1u);
    uint32_t done = 9;
    // Here the run is refused with the internal error; in the editor's mode the same early run
    // gives the sequence error instead.
    EXPECT_EQ(acsr_->RunAviMplsFileInfoLoadForCheck(10, &done), INT_ERCD_INTERNAL) << "the agent's gate";
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(acsr_->GetSalvageType(&flag), INT_ERCD_SEQUENCE) << "idle only";
    flag = 0;
    // The end needs no finished load. It is what brings the accessor back to idle, after which
    // calls such as GetSalvageType are admitted again.
    EXPECT_EQ(acsr_->EndMplsFileInfoCheck(&flag), 0u);
    EXPECT_EQ(flag, 1) << "a check given up is consistent";
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasAgent());
    // A pair the agent refuses leaves the agent for the check's end all the same.
    EXPECT_EQ(acsr_->BeginMplsFileInfoCheck(2, 7), INT_ERCD_INTERNAL);
    EXPECT_EQ(State(), CS_AviMainState::AGENT_MODE);
    // State 0 and not 1 shows that the refused begin did not advance the agent. A caller must
    // still call the end after this error, or the accessor stays in the agent's mode.
    EXPECT_EQ(AgentState(), 0u);
    flag = 0;
    EXPECT_EQ(acsr_->EndMplsFileInfoCheck(&flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasAgent());
}

TEST_F(AviAcsrChecksApi, TheEditorIsMadeReadyForTheMplsCheckAndEndsItIdle) {
    EXPECT_EQ(acsr_->SetEditorCheckState(), INT_ERCD_INTERNAL) << "no editor while idle";
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(acsr_->BeginMplsFileInfoCheck(2, 1), INT_ERCD_INVALID_PARAM) << "the editor checks type 1 only";
    // The refused type leaves the editor in state 0, not half prepared in 11.
    EXPECT_EQ(EditorState(), 0u);
    ASSERT_EQ(acsr_->SetEditorCheckState(), 0u);
    EXPECT_EQ(EditorState(), 11u);
    uint32_t done = 9;
    // State 11 only makes the editor ready. The run needs the index phase begun first, and its
    // refusal clears the done count from 9 and keeps state 11.
    EXPECT_EQ(acsr_->RunAviMplsFileInfoLoadForCheck(5, &done), INT_ERCD_SEQUENCE) << "the index phase not begun";
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(EditorState(), 11u);
    uint8_t flag = 0;
    EXPECT_EQ(acsr_->EndMplsFileInfoCheck(&flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(EditorState(), 0u);
    // This begin takes the editor from 0 to 11 by itself, so SetEditorCheckState need not come
    // first. The main state remains the editor's instead of changing to the agent's mode.
    ASSERT_EQ(acsr_->BeginMplsFileInfoCheck(1, 0), 0u);
    EXPECT_EQ(EditorState(), 11u);
    EXPECT_EQ(State(), CS_AviMainState::EDITOR_MODE);
    EXPECT_EQ(acsr_->EndMplsFileInfoCheck(&flag), 0u);
    EXPECT_EQ(EditorState(), 0u);
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    // The steps have no engine to go to while idle.
    void* record = reinterpret_cast<void*>(1);
    // The record starts as a dummy non-null pointer that the test never dereferences, so reading
    // null afterwards proves that the refused call cleared it.
    EXPECT_EQ(acsr_->BeginRealMplsFileInfoLoadForCheck(1, &record), INT_ERCD_SEQUENCE);
    EXPECT_EQ(record, nullptr);
}

TEST_F(AviAcsrChecksApi, TheOwnerIdIsTheEditorsAndItsPatchesAreNeverAdmitted) {
    EXPECT_EQ(acsr_->ChangeOwnerId(), INT_ERCD_SEQUENCE) << "no editor";
    // The first pass runs while idle and the second with an editor, and both patches must give the
    // same error in each. The editor made in the second pass is kept for the checks after the loop
    // and deleted at the end.
    for (int editing = 0; editing < 2; ++editing) {
        if (editing != 0) { ASSERT_EQ(acsr_->NewEditor(nullptr), 0u); }
        EXPECT_EQ(acsr_->ModifyModOwnerID(1, 0x1234), INT_ERCD_INTERNAL);
        EXPECT_EQ(acsr_->ModifyOwnerID(3, 0x1234), INT_ERCD_INTERNAL);
    }
    EXPECT_EQ(State(), CS_AviMainState::EDITOR_MODE) << "no repairer made";
    // An editor without its index files cannot write the id, and breaks.
    EXPECT_NE(acsr_->ChangeOwnerId(), 0u);
    // The failed write moves the editor to state 10, and DeleteEditor must still succeed from
    // there and give the mode back.
    EXPECT_EQ(EditorState(), 10u);
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
}

TEST_F(AviAcsrChecksApi, NoFileIsLookedAtWithoutASalvageMarkedAndADubbingHalfIsClearedByItsKind) {
    uint8_t flag = 9;
    EXPECT_EQ(acsr_->GetSalvageType(&flag), 0u);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    // The second argument must be 1 or 2, and 3 and 0 are tried just outside that range. Slot 0 is
    // valid, as the later call with kind 1 shows, so the kind alone causes these refusals.
    EXPECT_EQ(acsr_->ClearDifferenceDubbingInfo(0, 3), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->ClearDifferenceDubbingInfo(0, 0), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->ClearDifferenceDubbingInfo(0, 1), 0u);
    EXPECT_EQ(acsr_->ClearDifferenceDubbingInfo(1, 2), 0u);
    // Kind 2 was accepted for slot 1 just before, so the refusal here comes from slot 2 alone: the
    // valid slots are 0 and 1.
    EXPECT_EQ(acsr_->ClearDifferenceDubbingInfo(2, 2), INT_ERCD_INVALID_PARAM) << "two slots";
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    // Slot 0 and kind 2 are both in range, so the sequence error can only come from the editor
    // having been deleted.
    EXPECT_EQ(acsr_->ClearDifferenceDubbingInfo(0, 2), INT_ERCD_SEQUENCE) << "the editor's mode only";
}

}  // namespace acsr_api_checks_test
