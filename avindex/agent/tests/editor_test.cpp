// The editor's creation and deletion as the accessor makes and deletes it, on a sandbox
// folder: the head and the objects it owns, the SDK's wrappers finding its index object,
// the current editor, the clean-up of a creation failing at any allocation, the refusals,
// and the deletion of an editor whose edit is not written.
#include <cstring>
#include <filesystem>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"

namespace editor_test {

// Each test creates editors with avi_NewAVIndexEditor, takes them away with
// avi_DeleteAVIndexEditor, and checks what both leave in the owner's engine record, the current
// editor pointer and the host heap's block count. The fixture holds one owner, log, set definition
// and file state, which make() passes on to build the editor kept in editor_. TearDown deletes
// whatever editor_ still holds and expects 0, so a test may end with its editor alive, but not
// with an unwritten edit on an open index. The tests that keep editors in their own pointers
// delete them themselves.
class AviEditor : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        setDef_.Init(0x0101);
        state_.SetState(CS_AviFileState::NORMAL);
    }
    void TearDown() override {
        // This runs while owner_, state_ and setDef_ still exist, because the editor's head holds
        // pointers to them. If the test has already deleted its editor, editor_ is null and the
        // call still answers 0.
        EXPECT_EQ(avi_DeleteAVIndexEditor(&owner_, &editor_), 0u);
        EXPECT_EQ(avi_sdk_GetEngines(&owner_).editor, nullptr);
        AviFolderCase::TearDown();
    }
    // Returns the result instead of asserting on it, so that a test can look at a creation that is
    // meant to fail.
    uint32_t make(const char* prefix, uint32_t mediumStatus = AVI_MEDIUM_WRITABLE) {
        return avi_NewAVIndexEditor(&owner_, &state_, &setDef_, mediumStatus, support_, prefix, '/', nullptr, &log_,
                                    &editor_);
    }
    CS_AviAcsr owner_;
    CS_AviLog log_;
    CS_VxAviDscDef setDef_;
    CS_AviFileState state_;
    const uint8_t support_[6] = {1, 0, 1, 0, 1, 1};
    avi_AVIndexEditor* editor_ = nullptr;
};

TEST_F(AviEditor, ANewEditorHoldsItsObjectsAndTheSdkFindsItsIndexObject) {
    ASSERT_EQ(make("/card"), 0u);
    ASSERT_NE(editor_, nullptr);
    // This reference points into the editor itself, so nothing may use h after the deletion
    // further down.
    const avi_HandleHead& h = editor_->head;
    EXPECT_EQ(h.owner, &owner_);
    EXPECT_EQ(h.pFileState, &state_);
    EXPECT_EQ(h.setDef, &setDef_);
    EXPECT_EQ(std::memcmp(h.contSupport, support_, 6), 0);
    EXPECT_STREQ(h.prefix, "/card");
    EXPECT_EQ(h.separator, '/');
    EXPECT_EQ(editor_->log, &log_);
    EXPECT_EQ(h.rcstHandle, nullptr);
    ASSERT_NE(h.aviHandle, nullptr) << "an empty index object";
    EXPECT_EQ(GetAviHandle(&owner_), h.aviHandle) << "the SDK's wrappers reach it through the editor";
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).editor, editor_);
    EXPECT_EQ(avi_sdk_GetFileManager(&owner_), h.pAviFileMan);
    EXPECT_EQ(avi_medium_GetState(h.mediumInfo), AVI_MEDIUM_WRITABLE);
    ASSERT_NE(h.pAviFileMan, nullptr);
    EXPECT_STREQ(avi_man_GetOrigPropPath(h.pAviFileMan), "/card/AVF_INFO/AVIN0001.INP");
    EXPECT_STREQ(avi_man_GetBkupPropPath(h.pAviFileMan), "/card/AVF_INFO/AVIN0001.BNP");
    EXPECT_STREQ(avi_man_GetThumPictPath(h.pAviFileMan), "/card/AVF_INFO/AVIN0001.INT");
    ASSERT_NE(editor_->values.pEntryCache, nullptr);
    EXPECT_EQ(avi_cache_GetContentNum(editor_->values.pEntryCache, 0), 0u);
    // The outputs start at 9, a value not expected here, so a call that left them unwritten would
    // fail the checks.
    uint32_t status = 9, restore = 9;
    EXPECT_EQ(avi_edit_GetAviStatus(editor_, &status, &restore), 0u);
    EXPECT_EQ(status, AVI_STATUS_NOT_INIT);
    EXPECT_EQ(restore, AVI_RESTORE_UNKNOWN);
    EXPECT_EQ(avi_man_GetOrigPropHandle(h.pAviFileMan)->backupSwitch, 1u) << "the original's writes registered";
    EXPECT_EQ(avi_edit_GetState(editor_), 0u);
    EXPECT_EQ(editor_->values.modifyState, AVI_MODIFY_COMPLETE);
    EXPECT_EQ(editor_->values.thumbFileNo, 0u);
    EXPECT_EQ(editor_->strictJudge, 1u);
    EXPECT_EQ(editor_->indexFlagB, 1u);
    EXPECT_EQ(editor_->workArray, owner_.GetEditEntryList());
    EXPECT_EQ(avi_edit_GetBlockHndl(), editor_) << "the current editor";
    // The thumbnail picture files are off in the new object: switching them is refused once
    // a property file is made, so here it still is accepted.
    EXPECT_EQ(avi_sdk_SetThumbPictFileAccessFlag(&owner_, 0), 0u);

    // Without index files on the medium, its property files are not valid.
    uint32_t valid = 9;
    // Missing files are not an error of the call: it answers 0 and reports them through valid.
    EXPECT_EQ(avi_edit_CheckPropFiles(editor_, &valid), 0u);
    EXPECT_EQ(valid, 0u);
    // The medium status goes to the medium information.
    EXPECT_EQ(avi_edit_SetMediumStatus(editor_, AVI_MEDIUM_READ_ONLY), 0u);
    EXPECT_EQ(avi_medium_GetState(h.mediumInfo), AVI_MEDIUM_READ_ONLY);

    // The deletion takes the address of editor_ so that it can null the caller's pointer. The
    // second deletion below relies on that: a pointer holding null is accepted, while a null
    // address is refused.
    ASSERT_EQ(avi_DeleteAVIndexEditor(&owner_, &editor_), 0u);
    EXPECT_EQ(editor_, nullptr);
    EXPECT_EQ(avi_edit_GetBlockHndl(), nullptr);
    EXPECT_EQ(GetAviHandle(&owner_), nullptr) << "the SDK's wrappers forget the editor";
    EXPECT_EQ(avi_DeleteAVIndexEditor(&owner_, &editor_), 0u) << "a second deletion finds no editor";
    EXPECT_EQ(avi_DeleteAVIndexEditor(&owner_, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_SetMediumStatus(nullptr, 1), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetAviStatus(nullptr, &status, &restore), AVI_ERR_NULL_HANDLE);
    // The state and the error code share one return value here, so a caller has to tell
    // AVI_ERR_NULL_HANDLE apart from a state.
    EXPECT_EQ(avi_edit_GetState(nullptr), AVI_ERR_NULL_HANDLE);
}

// Makes the first allocation fail, then the second and so on, until a creation gets through. After
// each failure the out pointer, the current editor and the owner's editor must be null, the
// repairer must still be registered and no block may be left.
TEST_F(AviEditor, ACreationFailingAtAnyAllocationLeavesNoEditorBehind) {
    // The other engines of the owner stay the frame's.
    int other = 0;
    avi_AVIndexRepairer repairer{};
    avi_SdkEngines engines;
    engines.repairer = &repairer;
    ASSERT_EQ(avi_sdk_SetEngines(&owner_, &engines), 0u);
    uint32_t n = 1;
    // n is the allocation that fails. The first n beyond the number a creation needs lets it
    // succeed: with six allocations, 1 to 6 would fail and 7 would end the loop. If no creation
    // succeeds below 200, the null check on editor_ after the loop fails.
    for (; n < 200; ++n) {
        qmf_avi_HostHeap_FailNth(n);
        // Sets a non-null current editor before each try, so the null found after a failure shows
        // that the creation cleared it. The pointer is only compared and must not be followed.
        avi_edit_SetBlockHndl(reinterpret_cast<avi_AVIndexEditor*>(&other));
        const uint32_t r = make("/card");
        // Switched off before the break, so that a count still pending does not hit a later
        // allocation.
        qmf_avi_HostHeap_FailNth(0);
        if (r == 0) break;
        EXPECT_EQ(editor_, nullptr) << n;
        EXPECT_EQ(avi_edit_GetBlockHndl(), nullptr) << n;
        EXPECT_EQ(avi_sdk_GetEngines(&owner_).editor, nullptr) << n;
        EXPECT_EQ(avi_sdk_GetEngines(&owner_).repairer, engines.repairer) << n;
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "allocation " << n << " failing leaves blocks";
    }
    EXPECT_GT(n, 5u) << "the editor, its cache, status, medium information, file manager and index object";
    ASSERT_NE(editor_, nullptr);
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).repairer, engines.repairer);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&owner_, &editor_), 0u);
    EXPECT_EQ(avi_sdk_GetEngines(&owner_).repairer, engines.repairer) << "the deletion takes back the editor only";
    // The repairer is a local of this test, while owner_ lives on into TearDown, so its pointer is
    // taken out of the owner first.
    avi_sdk_SetEngines(&owner_, nullptr);
}

// Every accessor reaches its own editor's index object, however many hold one: the frame
// reads the accessor's members, not a table of a few owners (a ninth accessor's wrappers
// answered 0x1009 while it kept eight).
TEST_F(AviEditor, NineAccessorsWithEditorsEachReachTheirOwnIndexObject) {
    constexpr int kCount = 9;
    CS_AviAcsr owners[kCount];
    CS_AviFileState states[kCount];
    avi_AVIndexEditor* editors[kCount] = {};
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 1000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    for (int i = 0; i < kCount; ++i) {
        states[i].SetState(CS_AviFileState::NORMAL);
        const std::string prefix = "/card" + std::to_string(i);
        ASSERT_EQ(avi_NewAVIndexEditor(&owners[i], &states[i], &setDef_, AVI_MEDIUM_WRITABLE, support_, prefix.c_str(),
                                       '/', nullptr, &log_, &editors[i]),
                  0u)
            << i;
        ASSERT_EQ(GetAviHandle(&owners[i]), editors[i]->head.aviHandle) << i;
        qmf_AviFile file{};
        // All nine indexes get the same index name but a file each in the sandbox folder. The
        // "/card" prefixes only feed the editors' paths.
        const std::string path = folder_ + "/index" + std::to_string(i) + ".INP";
        ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &file, QMF_AVI_OPEN_CREATE), 0u) << i;
        EXPECT_EQ(avi_sdk_CreateAVIndex(&owners[i], &file, "AVIN0001.INP", &format, 0x7FFF, 32, 512, &area, 1, 0), 0u)
            << "accessor " << i << " finds its editor";
        // The file variable ends with this pass of the loop, so the flush comes while it is still
        // open. The editors are deleted later, when all nine files are closed.
        EXPECT_EQ(avi_sdk_Flush(&owners[i]), 0u) << i;
        qmf_avi_FClose(&file);
    }
    for (int i = 0; i < kCount; ++i) {
        for (int j = 0; j < i; ++j) EXPECT_NE(GetAviHandle(&owners[i]), GetAviHandle(&owners[j])) << i << " " << j;
        EXPECT_EQ(avi_DeleteAVIndexEditor(&owners[i], &editors[i]), 0u) << i;
        EXPECT_EQ(owners[i].GetEditorEngine(), nullptr) << "the deletion takes its editor back";
    }
}

TEST_F(AviEditor, CreationRefusesMissingArgumentsAndAPrefixBeyond15Characters) {
    // The two lengths sit on either side of the limit: 15 characters are accepted and 16 refused.
    const std::string longest(15, 'p'), longer(16, 'p');
    struct {
        bool out;
        CS_AviSetDef* setDef;
        const uint8_t* support;
        const char* prefix;
        uint32_t result;
    } cases[] = {
        {false, &setDef_, support_, "/card", AVI_ERR_INTERNAL},
        {true, nullptr, support_, "/card", AVI_ERR_INTERNAL},
        {true, &setDef_, nullptr, "/card", AVI_ERR_INTERNAL},
        {true, &setDef_, support_, longer.c_str(), AVI_ERR_INTERNAL},
        {true, &setDef_, support_, longest.c_str(), 0},
    };
    for (const auto& c : cases) {
        // Starts as a non-null address so that the check for a cleared pointer means something. It
        // is no editor and must not reach the deletion.
        avi_AVIndexEditor* out = reinterpret_cast<avi_AVIndexEditor*>(&owner_);
        EXPECT_EQ(avi_NewAVIndexEditor(&owner_, &state_, c.setDef, AVI_MEDIUM_WRITABLE, c.support, c.prefix, '/',
                                       nullptr, &log_, c.out ? &out : nullptr),
                  c.result)
            << c.prefix;
        // With no out pointer passed, out still holds the owner's address, so the pass has to end
        // here.
        if (!c.out) continue;
        if (c.result != 0) {
            EXPECT_EQ(out, nullptr) << "the out pointer is cleared";
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
            continue;
        }
        EXPECT_STREQ(out->head.prefix, longest.c_str());
        EXPECT_EQ(avi_DeleteAVIndexEditor(&owner_, &out), 0u);
    }
}

TEST_F(AviEditor, DeletingAnEditorWithAnUnwrittenEditOnAnOpenIndexAnswers4102AndFreesAll) {
    // AVI_ERR_STATE needs both halves: an open status and a modify state other than
    // AVI_MODIFY_COMPLETE. With AVI_STATUS_NOT_INIT or AVI_STATUS_NEED_RESTORE a pending edit is
    // dropped and the answer is 0.
    struct {
        uint32_t status, modifyState, result;
    } cases[] = {
        {AVI_STATUS_OPEN, AVI_MODIFY_COMPLETE, 0},
        {AVI_STATUS_OPEN, AVI_MODIFY_NEED_FLUSH, AVI_ERR_STATE},
        {AVI_STATUS_OPEN, AVI_MODIFY_NEED_BACKUP, AVI_ERR_STATE},
        {AVI_STATUS_NOT_INIT, AVI_MODIFY_NEED_BACKUP, 0},
        {AVI_STATUS_NEED_RESTORE, AVI_MODIFY_NEED_FLUSH, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(make("/card"), 0u);
        // Status and modify state are set directly, so no index has to be opened or edited to
        // reach each combination.
        ASSERT_EQ(avi_status_SetAviStatus(editor_->head.pAviStatus, c.status, AVI_RESTORE_UNKNOWN), 0u);
        editor_->values.modifyState = c.modifyState;
        // The error is a report and not a refusal: the editor is gone either way, so the caller
        // cannot write the edit and try again.
        EXPECT_EQ(avi_DeleteAVIndexEditor(&owner_, &editor_), c.result) << c.status << " " << c.modifyState;
        EXPECT_EQ(editor_, nullptr);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "everything freed all the same";
        EXPECT_EQ(avi_edit_GetBlockHndl(), nullptr);
    }
}

}  // namespace editor_test
