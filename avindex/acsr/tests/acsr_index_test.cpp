// The accessor's index file life cycle on a folder of the sandbox: the engines made and
// deleted through the modes, the index read, created, flushed, backed up and closed with
// their refusals and their way back to IDLE when an engine's operation fails, the repairs
// begun and ended, the backup cache handed to the engine, and the versions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "platform/sys/sys.h"

namespace acsr_index_test {

// Gives each test an initialised, idle accessor over an empty folder of a private sandbox, with
// the accessor manager already running. Tests move the accessor between modes with its own calls
// and observe it through the helpers below, which ask the accessor anew at every call and keep
// nothing themselves.
class AviAcsrIndex : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // The root has to be set before the first host_path call, as that path is resolved beneath
        // it. The process id in the name keeps test processes running side by side out of each
        // other's files.
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-index-" + std::to_string(getpid()));
        std::filesystem::create_directories(sys::host_path(kRoot, true));
        // A fatal assertion inside Start returns only from Start; the wrapper ends SetUp as well,
        // so no accessor is initialised against a manager that failed to start.
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(false));
        acsr_ = new CS_AviAcsr;
        // The braces zero the whole record, so a parameter not assigned below reaches Init as 0.
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%s", kRoot);
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(acsr_->Init(&p), 0u);
    }
    // Runs even when SetUp stopped early, which is why acsr_ starts as null: deleting null does
    // nothing. The accessor goes before the manager stops, because its destructor still has to
    // take it off the manager's count.
    void TearDown() override {
        delete acsr_;
        m_mgr.Stop();
        std::error_code ec;
        // Removes the complete sandbox root, not just kRoot. This depends on SetUp having pointed
        // the root at a directory of its own. The error_code overload reports a failed removal
        // without throwing.
        std::filesystem::remove_all(sys::host_path("/"), ec);
    }
    uint32_t State() { return acsr_->GetMainState(nullptr); }
    // The flag is seeded with 9, so a query that left it unwritten would read as "exists" and fail
    // the tests that expect no editor. The query's return value is ignored here, since it carries
    // the engine's state and not a success code.
    bool HasEditor() {
        uint8_t exists = 9;
        uint32_t state = 0;
        acsr_->GetEditorState(&exists, &state);
        return exists != 0;
    }
    bool HasRepairer() {
        uint8_t exists = 9;
        uint32_t state = 0;
        acsr_->GetRepairerState(&exists, &state);
        return exists != 0;
    }
    bool HasAgent() {
        uint8_t exists = 9;
        uint32_t state = 0;
        acsr_->GetAgentState(&exists, &state);
        return exists != 0;
    }
    // Serves both as the folder created in the sandbox and as the accessor's path prefix; the two
    // must stay the same for the accessor to find its folder.
    static constexpr const char* kRoot = "/acsr-index";
    CS_AviAcsr* acsr_ = nullptr;
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrIndex, TheEditorIsMadeOnceAndDeletedBackToIdle) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(State(), CS_AviMainState::EDITOR_MODE);
    EXPECT_TRUE(HasEditor());
    // The answer is 1 as soon as an editor exists, although no index file has been read in this
    // folder. It therefore tells nothing about the files themselves.
    uint8_t read = 0;
    EXPECT_EQ(acsr_->IsReadAVIndexFile(&read), 0u);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(acsr_->NewEditor(nullptr), 0u) << "one editor is enough";
    // Seeded with a nonzero value so that the 0 expected below proves that the call wrote the
    // word.
    uint32_t word = 7;
    EXPECT_EQ(acsr_->ReadAVIndexFile(0, &word), 0u) << "an editor in place is not read again";
    EXPECT_EQ(word, 0u);
    EXPECT_TRUE(HasEditor());
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasEditor());
    EXPECT_EQ(acsr_->DeleteEditor(), 0u) << "none to delete";
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
}

TEST_F(AviAcsrIndex, EachOperationIsAdmittedOnlyInItsModes) {
    // A refusal of the gate leaves the file state alone; the editor, admitted, runs the
    // operation on the files it has. Here it has read none: a flush or backup has nothing to
    // write, while the whole copy cannot open the original for writing, which the editor
    // answers as out of sequence, asking for the backup's restore.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must capture nothing and receive
        // the accessor as their argument.
        uint32_t (*call)(CS_AviAcsr*);
        // The expected answers in the two modes. They are compared differently: editor is matched
        // exactly, while an idle value of 0 means only "not refused for sequence", so the
        // operation may still fail for another reason.
        uint32_t idle, editor;
        bool editorAsksRestore;
    };
    const Case cases[] = {
        {"flush", [](CS_AviAcsr* a) { return a->FlushAVIndexFile(); }, INT_ERCD_SEQUENCE, 0, false},
        {"backup", [](CS_AviAcsr* a) { return a->BackupAVIndexFile(); }, INT_ERCD_SEQUENCE, 0, false},
        {"backup, whole copy", [](CS_AviAcsr* a) { return a->BackupAVIndexFile(1); }, INT_ERCD_SEQUENCE,
         INT_ERCD_SEQUENCE, true},
        {"end of a repair", [](CS_AviAcsr* a) { return a->EndRepair(); }, INT_ERCD_SEQUENCE, INT_ERCD_SEQUENCE,
         false},
        {"create", [](CS_AviAcsr* a) { return a->CreateAVIndex("\x01\x02\x03\x04"); }, 0, INT_ERCD_SEQUENCE, false},
        {"format", [](CS_AviAcsr* a) { return a->FormatAVIndex(reinterpret_cast<const uint8_t*>("abcd"), 1); }, 0,
         INT_ERCD_SEQUENCE, false},
    };
    for (const Case& c : cases) {
        uint32_t r = c.call(acsr_);
        if (c.idle == INT_ERCD_SEQUENCE) EXPECT_EQ(r, INT_ERCD_SEQUENCE) << c.what << " while idle";
        else EXPECT_NE(r, INT_ERCD_SEQUENCE) << c.what << " while idle";
        EXPECT_EQ(State(), CS_AviMainState::IDLE) << c.what;
        EXPECT_FALSE(HasAgent()) << c.what << ": the agent lives for one operation";
        ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
        // Taken after the idle call and after the editor is made, so the comparison below shows
        // only what the call made while editing did to the file state.
        const uint32_t before = acsr_->GetFileState(nullptr);
        r = c.call(acsr_);
        EXPECT_EQ(r, c.editor) << c.what << " while editing";
        EXPECT_EQ(acsr_->GetFileState(nullptr),
                  c.editorAsksRestore ? CS_AviFileState::NEED_BACKUP_RESTORE : before)
            << c.what << " while editing";
        EXPECT_EQ(State(), CS_AviMainState::EDITOR_MODE) << c.what;
        // Returns to IDLE, from which the next row's first call must start.
        ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    }
}

TEST_F(AviAcsrIndex, ACreationWithoutAnIdentifierIsRefusedBeforeAnyAgentIsMade) {
    // Both calls are made while idle, the mode that admits them, so the refusal comes from the
    // argument check and not from the mode gate.
    EXPECT_EQ(acsr_->CreateAVIndex(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr_->FormatAVIndex(nullptr, 1), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasAgent());
}

TEST_F(AviAcsrIndex, AReadThatFailsAfterTheEditorWasMadeLeavesTheAccessorIdle) {
    // The folder holds no index: the editor is made, its read fails and it is deleted again.
    uint32_t word = 5;
    // The word is cleared from 5 to 0 although the read fails, so a caller can't take a 0 there as
    // a sign of success; only the return value tells.
    EXPECT_NE(acsr_->ReadAVIndexFile(1, &word), 0u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasEditor());
    EXPECT_NE(acsr_->ReadAVIndexFile(0, nullptr), 0u) << "with the flash information's record as well";
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
}

// The editor's close closes and protects whatever files are there, read or not; a close whose
// editor refuses a change not written is tried on a card.
TEST_F(AviAcsrIndex, ACloseBeforeAnyReadSucceedsAndDeletesTheEditor) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(acsr_->CloseAVIndexFile(), 0u) << "no index was read: nothing to close";
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasEditor());
}

TEST_F(AviAcsrIndex, ARepairIsBegunFromTheEditorAndEndedBackToIdle) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    ASSERT_EQ(acsr_->BeginRepair(1), 0u);
    EXPECT_EQ(State(), CS_AviMainState::REPAIRER_MODE);
    EXPECT_FALSE(HasEditor()) << "the editor gave way";
    EXPECT_TRUE(HasRepairer());
    // The whole copy has its own answer here, NOT_SUPPORTED, where an idle accessor answers
    // SEQUENCE to the same call.
    EXPECT_EQ(acsr_->BackupAVIndexFile(1), INT_ERCD_NOT_SUPPORTED) << "no whole copy in a repair";
    EXPECT_EQ(acsr_->NewRepairer(0), 0u) << "the repairer in place is kept";
    EXPECT_EQ(State(), CS_AviMainState::REPAIRER_MODE);
    EXPECT_EQ(acsr_->NewRepairer(1), 0u) << "or replaced";
    EXPECT_TRUE(HasRepairer());
    EXPECT_EQ(acsr_->ReadAVIndexFile(1, nullptr), INT_ERCD_SEQUENCE);
    ASSERT_EQ(acsr_->EndRepair(), 0u);
    EXPECT_EQ(State(), CS_AviMainState::IDLE);
    EXPECT_FALSE(HasRepairer());
    // Ending a repair twice is an error, unlike DeleteEditor, which answers 0 when there is
    // nothing to delete.
    EXPECT_EQ(acsr_->EndRepair(), INT_ERCD_SEQUENCE);
}

TEST_F(AviAcsrIndex, EachEngineGivesItsStateAndItsDumpThroughTheAccessor) {
    // Each engine's state comes out and back as the answer; its own dump follows the
    // accessor's lines and gives the dump's answer.
    struct Case {
        const char* what;
        uint32_t (*enter)(CS_AviAcsr*);
        uint32_t (*query)(CS_AviAcsr*, uint8_t*, uint32_t*);
        const char* title;
    };
    const Case cases[] = {
        {"editor", [](CS_AviAcsr* a) { return a->NewEditor(nullptr); },
         [](CS_AviAcsr* a, uint8_t* e, uint32_t* s) { return a->GetEditorState(e, s); }, "AVIndex Editor\n"},
        {"repairer", [](CS_AviAcsr* a) { return a->NewRepairer(0); },
         [](CS_AviAcsr* a, uint8_t* e, uint32_t* s) { return a->GetRepairerState(e, s); }, "AVIndex Restorator\n"},
        // An MPLS check's agent waits for its index phase: a state other than 0.
        {"agent", [](CS_AviAcsr* a) { return a->BeginMplsFileInfoCheck(1, 0); },
         [](CS_AviAcsr* a, uint8_t* e, uint32_t* s) { return a->GetAgentState(e, s); }, "AVIndex Agent\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.enter(acsr_), 0u) << c.what;
        uint8_t exists = 0;
        // A marker value: if the query didn't write the state, 0xDEAD would remain and the check
        // below would fail.
        uint32_t state = 0xDEAD;
        const uint32_t answer = c.query(acsr_, &exists, &state);
        EXPECT_EQ(exists, 1) << c.what;
        EXPECT_NE(state, 0xDEADu) << c.what;
        if (std::string(c.what) == "agent") { EXPECT_EQ(state, 1u); }
        EXPECT_EQ(answer, state) << c.what << ": the state is the answer";
        // Capture has to be closed by GetCapturedStdout before another one begins, so no assertion
        // that could leave the test stands between the two.
        testing::internal::CaptureStdout();
        acsr_->Dump();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("AVIndex Accesser\n"), std::string::npos) << c.what;
        EXPECT_NE(out.find(c.title), std::string::npos) << c.what << ": the engine's own dump";
        // One call leaves whichever mode the row entered, editor, repairer or agent, so the loop
        // needs no matching exit function per row.
        ASSERT_EQ(acsr_->UnloadAVIndex(), 0u) << c.what;
        // With the engine gone, the query clears the flag and answers 0 but leaves the state word
        // as it was. An answer of 0 is thus ambiguous, and the flag has to be checked before the
        // state is used.
        state = 0xBEEF;
        EXPECT_EQ(c.query(acsr_, &exists, &state), 0u) << c.what << " gone";
        EXPECT_EQ(exists, 0) << c.what;
        EXPECT_EQ(state, 0xBEEFu) << c.what;
    }
}

TEST_F(AviAcsrIndex, UnloadingLeavesTheEngineAndForgetsTheFileState) {
    for (bool repairer : {false, true}) {
        // The second pass begins its repair from IDLE, where the unload of the first pass left the
        // accessor; a repair doesn't need an editor to start from.
        ASSERT_EQ(repairer ? acsr_->BeginRepair(0) : acsr_->NewEditor(nullptr), 0u);
        ASSERT_EQ(acsr_->UnloadAVIndex(), 0u);
        EXPECT_EQ(State(), CS_AviMainState::IDLE);
        EXPECT_FALSE(HasEditor());
        EXPECT_FALSE(HasRepairer());
        EXPECT_EQ(acsr_->GetFileState(nullptr), CS_AviFileState::UNKNOWN);
    }
    CS_AviAcsr fresh;
    EXPECT_EQ(fresh.UnloadAVIndex(), INT_ERCD_SEQUENCE) << "refused before Init";
    EXPECT_EQ(fresh.GetMainState(nullptr), CS_AviMainState::NOT_INIT);
}

TEST_F(AviAcsrIndex, AnAccessorDestroyedWhileEditingDeletesItsEditor) {
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    delete acsr_;
    // Keeps TearDown from deleting the same accessor a second time.
    acsr_ = nullptr;
    uint32_t count = 9;
    ASSERT_EQ(CS_AviAcsrMgr::GetRegistAcsrCount(&count), 0u);
    EXPECT_EQ(count, 0u);
}

TEST_F(AviAcsrIndex, TheBackupCacheIsMadeOverTheEngineThatHoldsTheOriginal) {
    // Static because the accessor keeps the address itself, as GetBkupCache returning this same
    // pointer shows; an area given to it must outlive its use as the cache.
    alignas(8) static uint8_t small[16];
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(acsr_->GetBkupCache(), CS_AviAcsrMgr::GetHeap()) << "the manager's slice, handed to the new editor";
    EXPECT_EQ(acsr_->SetWritableAvi(small, sizeof small), INT_ERCD_INTERNAL)
        << "an area too small for a cache is refused over the editor's original";
    EXPECT_EQ(acsr_->SetWritableAvi(nullptr, 0), 0u) << "a null area takes the cache away";
    EXPECT_EQ(acsr_->GetBkupCache(), nullptr);
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    // The same 16 bytes refused above are accepted here, so an answer of 0 without an engine
    // doesn't mean that the area is large enough for a cache.
    EXPECT_EQ(acsr_->SetWritableAvi(small, sizeof small), 0u) << "without an engine the area is only kept";
    EXPECT_EQ(acsr_->GetBkupCache(), small);
    EXPECT_EQ(acsr_->SetWritableAvi(nullptr, 0), 0u);
}

TEST_F(AviAcsrIndex, TheVersionsComeOnlyWithAllThreeWords) {
    uint32_t block = 1, sdk = 2, format = 3;
    CS_AviAcsr::GetVersion(&block, &sdk, nullptr);
    // One null pointer stops the writing for the others too: block keeps its 1 although its own
    // pointer was valid.
    EXPECT_EQ(block, 1u);
    CS_AviAcsr::GetVersion(&block, &sdk, &format);
    EXPECT_EQ(block, 0x00009700u);
    EXPECT_EQ(sdk, 0x01100201u);
    EXPECT_EQ(format, 0x00010000u);
}

TEST_F(AviAcsrIndex, TheReadOnlyFlagIsTakenOnlyWhileIdle) {
    // A read-only accessor can still make an editor. To change the flag, a caller has to do it
    // before the first engine is made or after the last one is deleted.
    acsr_->SetReadOnlyFlag(1);
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    acsr_->SetReadOnlyFlag(0);  // refused while editing: nothing changes
    EXPECT_EQ(State(), CS_AviMainState::EDITOR_MODE);
    EXPECT_EQ(acsr_->DeleteEditor(), 0u);
}

}  // namespace acsr_index_test

namespace acsr_index_test {

// Stands outside the fixture because it needs a manager with other limits, and the fixture has
// already started one with the defaults by the time a test body runs.
TEST(AviAcsrIndexDetach, AnotherAccessorsEditorGivesWayToANewEngine) {
    const char* tmp = std::getenv("TMPDIR");
    sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-detach-" + std::to_string(getpid()));
    std::filesystem::create_directories(sys::host_path("/acsr-detach", true));
    // Two accessors registered at a time and two divisions of the heap.
    CS_AviAcsrMgrInitParam mgr = avitest::kCameraAcsrMgr;
    // Without the second registration slot, the Init of the second accessor would have no place,
    // and the test would stop before any engine is made.
    mgr.registMax = 2;
    mgr.heapDivCount = 2;
    avitest::AcsrMgrScope manager;
    ASSERT_NO_FATAL_FAILURE(manager.Start(false, mgr));
    {
        // The inner block destroys both accessors before the manager is stopped below, the same
        // order as in the fixture's TearDown.
        CS_AviAcsr first, second;
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%s", "/acsr-detach");
        p.separator = '/';
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = 3;
        p.editEntryCount = 64;
        ASSERT_EQ(first.Init(&p), 0u);
        ASSERT_EQ(second.Init(&p), 0u);
        ASSERT_EQ(first.NewEditor(nullptr), 0u);
        EXPECT_EQ(second.NewEditor(nullptr), 0u) << "the first accessor's region is taken back";
        // The first accessor drops to IDLE without any call made on it. Code that shares a manager
        // between accessors must therefore check the mode again before it goes on editing.
        EXPECT_EQ(first.GetMainState(nullptr), CS_AviMainState::IDLE) << "and its editor has gone";
        EXPECT_EQ(second.GetMainState(nullptr), CS_AviMainState::EDITOR_MODE);
    }
    manager.Stop();
    std::error_code ec;
    std::filesystem::remove_all(sys::host_path("/"), ec);
}

}  // namespace acsr_index_test
