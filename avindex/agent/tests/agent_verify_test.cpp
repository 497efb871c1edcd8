// The agent's verification of the property files on a sandbox folder: indexes written to
// the original and the backup property file with the medium's identity or another owner's
// or identifier, the file status pair judged from the files' headers and dates, the byte
// comparison of two files over a range, the check of the files a file state relies on.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent_record.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "avindex/sdk/avi_sdk.h"

namespace agent_verify_test {

class AviAgentVerify : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        // A heap of the size a medium's accessor has: the comparison's buffers take half
        // of what is free.
        qmf_avi_HostHeap_Detach();
        qmf_avi_HostHeap_Attach(kHeapBytes);
        setDef_.Init(0x0101);
        state_.SetState(CS_AviFileState::UNKNOWN);
        std::filesystem::remove_all(sys::host_path(root_));
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO", true));
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        ASSERT_EQ(avi_NewAVIndexAgent(&owner_, &state_, &setDef_, AVI_MEDIUM_WRITABLE, support, root_.c_str(), '/',
                                      &log_, &agent_),
                  0u);
    }
    void TearDown() override {
        EXPECT_EQ(avi_DeleteAVIndexAgent(&owner_, &agent_), 0u);
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path(root_), ec);
        AviFolderCase::TearDown();
    }
    // An index written to the file of "AVF_INFO": the medium's identity, kind values and
    // format bytes, last modified by the owner given.
    void index_file(const char* name, uint16_t ownerId, const uint8_t* identifier = nullptr) {
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        const std::string path = root_ + "/AVF_INFO/" + name;
        qmf_AviFile file{};
        ASSERT_EQ(qmf_avi_FOpen(path.c_str(), &file, QMF_AVI_OPEN_CREATE), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
        ASSERT_EQ(avi_sdk_CreateAVIndex(&owner_, &file, name, &format_, 540, 32, 512, &area_, 1, 0), 0u);
        qmf_AviIndex* index = agent_->head.aviHandle;
        ASSERT_EQ(qmf_AviApi_SetModifierOwnerId(index, ownerId), 0u);
        ASSERT_EQ(qmf_AviApi_SetIndexLabel(index, spec->indexInfoCode,
                                           identifier != nullptr ? identifier : spec->indexInfoName),
                  0u);
        ASSERT_EQ(qmf_AviApi_SetListOrderMode(index, spec->indexInfoMode), 0u);
        for (uint8_t kind : {2, 4, 17, 18}) {
            const uint32_t value = CS_AviSetDef::GetCategoryParam(kind);
            if (value != 0) { ASSERT_EQ(qmf_AviApi_AddCodePair(index, kind, static_cast<uint8_t>(value)), 0u); }
        }
        ASSERT_EQ(avi_sdk_Flush(&owner_), 0u);
        avi_sdk_DeleteAVIndex(&owner_);
        agent_->head.aviHandle = nullptr;
        qmf_avi_FClose(&file);
    }
    void plain_file(const char* name, uint64_t size = 4096) {
        const std::string host = sys::host_path(root_ + "/AVF_INFO/" + name);
        std::ofstream(host).close();
        std::filesystem::resize_file(host, size);
    }
    // The files' modification date-times as the agent reads them.
    void dates(avi_DateTime out[3]) {
        ASSERT_EQ(avi_man_GetModTimes(&owner_, agent_->head.pAviFileMan, &out[0], &out[1], &out[2]), 0u);
    }
    static constexpr uint32_t kHeapBytes = 2u << 20;
    CS_AviAcsr owner_;
    CS_AviLog log_;
    CS_VxAviDscDef setDef_;
    CS_AviFileState state_;
    avi_AVIndexAgent* agent_ = nullptr;
    const std::string root_ = "/agent-verify";
    const qmf_AviCreateParams format_{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area_{64 * 1024, 4, 16};
};

TEST_F(AviAgentVerify, AHeaderIsReadFromItsFileWithTheOriginalsRegistrationKept) {
    index_file("AVIN0001.INP", 0x0101);
    plain_file("AVIN0001.BNP");
    qmf_AviFile* orig = avi_man_GetOrigPropHandle(agent_->head.pAviFileMan);
    orig->backupSwitch = 1;
    avi_PropFileHeader header;
    std::memset(&header, 0x5A, sizeof header);
    ASSERT_EQ(avi_agent_ReadHeader(agent_, avi_man_GetOrigPropFile(agent_->head.pAviFileMan), &header), 0u);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    EXPECT_EQ(header.read, 1u);
    EXPECT_EQ(header.complete, 1u);
    EXPECT_EQ(header.formatVersion, static_cast<uint16_t>(spec->formatMajor));
    EXPECT_EQ(header.ownerId, 0x0101u);
    EXPECT_EQ(header.identityCode, spec->indexInfoCode);
    EXPECT_EQ(std::memcmp(header.identifier, spec->indexInfoName, 16), 0);
    EXPECT_EQ(header.formatBytes[0], spec->indexInfoMode);
    EXPECT_EQ(orig->backupSwitch, 1u) << "the switch is back as it was";
    EXPECT_EQ(agent_->head.aviHandle, nullptr) << "the index object is closed again";
    // A file that holds no index: nothing read, and no failure.
    ASSERT_EQ(avi_agent_ReadHeader(agent_, avi_man_GetBkupPropFile(agent_->head.pAviFileMan), &header), 0u);
    EXPECT_EQ(header.read, 0u);
    EXPECT_EQ(header.complete, 0u);
}

TEST_F(AviAgentVerify, TheFileStatusPairFollowsFromTheFilesHeadersAndDates) {
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint8_t other[16];
    std::memcpy(other, spec->indexInfoName, sizeof other);
    other[15] ^= 1;
    enum Orig { kOwn, kOtherOwner, kOtherOwnerOtherId, kEmpty, kNone };
    struct {
        const char* name;
        Orig orig, bkup;
        bool thumb;
        uint32_t haveRecord;
        bool datesEqual;
        uint32_t prevKind, prevTarget;
        uint32_t kind, target, fileState;
    } cases[] = {
        // Without a record: the thumbnail file is missing.
        {"no thumbnail file", kOwn, kOwn, false, 0, false, 0, 0, 0, 0, CS_AviFileState::NEED_FORMAT},
        {"no original", kNone, kOwn, true, 0, false, 0, 0, 0, 0, CS_AviFileState::NEED_FORMAT},
        // With the dates recorded at the last pair: the pair stands without a look inside.
        {"dates kept, restore kept", kEmpty, kEmpty, true, 1, true, 2, 2, 2, 2, CS_AviFileState::NEED_BACKUP_RESTORE},
        {"dates kept, format kept", kOwn, kOwn, true, 1, true, 0, 0, 0, 0, CS_AviFileState::NEED_FORMAT},
        // Another owner wrote the original: the backup is copied over it.
        {"other owner's original", kOtherOwner, kOwn, true, 1, false, 1, 0, 2, 2, CS_AviFileState::NEED_BACKUP_RESTORE},
        // ... unless a property file names another identifier: then the index is formatted.
        {"other identifier", kOtherOwnerOtherId, kOwn, true, 1, false, 1, 0, 0, 0, CS_AviFileState::NEED_FORMAT},
        // A readable original with a broken backup is not repaired from the original.
        {"broken backup", kOwn, kEmpty, true, 1, false, 1, 0, 0, 0, CS_AviFileState::NEED_FORMAT},
        {"broken original", kEmpty, kOwn, true, 1, false, 1, 0, 0, 0, CS_AviFileState::NEED_FORMAT},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(sys::host_path(root_ + "/AVF_INFO"));
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
        const char* names[2] = {"AVIN0001.INP", "AVIN0001.BNP"};
        const Orig kinds[2] = {c.orig, c.bkup};
        for (int i = 0; i < 2; ++i) {
            if (kinds[i] == kOwn) index_file(names[i], 0x0101);
            if (kinds[i] == kOtherOwner) index_file(names[i], 0x0999);
            if (kinds[i] == kOtherOwnerOtherId) index_file(names[i], 0x0999, other);
            if (kinds[i] == kEmpty) plain_file(names[i]);
        }
        if (c.thumb) plain_file("AVIN0001.INT");
        avi_DateTime recorded[3] = {};
        dates(recorded);
        if (!c.datesEqual)
            for (auto& d : recorded) d.minute = static_cast<uint8_t>((d.minute + 1) % 60);
        state_.SetState(CS_AviFileState::UNKNOWN);
        uint32_t kind = 9, target = 9;
        EXPECT_EQ(avi_agent_CheckPropFiles(agent_, c.haveRecord, &recorded[0], &recorded[1], &recorded[2], c.prevKind,
                                           c.prevTarget, &kind, &target),
                  0u)
            << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(state_.GetState(), c.fileState) << c.name;
        EXPECT_EQ(avi_cache_GetPropFilesValid(agent_->values.pEntryCache), c.orig == kOtherOwnerOtherId ? 1u : 0u)
            << c.name << ": the foreign-identifier flag";
    }
    // Not while a check runs, and not without its outputs.
    uint32_t kind = 9, target = 9;
    EXPECT_EQ(avi_agent_CheckPropFiles(agent_, 0, nullptr, nullptr, nullptr, 0, 0, nullptr, &target), 4119u);
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_AVI_MPLS_CHECK), 0u);
    EXPECT_EQ(avi_agent_CheckPropFiles(agent_, 0, nullptr, nullptr, nullptr, 0, 0, &kind, &target), 4114u);
    EXPECT_EQ(avi_agent_CheckPropFiles(nullptr, 0, nullptr, nullptr, nullptr, 0, 0, &kind, &target), 4105u);
}

TEST_F(AviAgentVerify, TwoFilesAreComparedOverARangeInStepsOfHalfTheFreeMemory) {
    avi_AviFileManager* man = agent_->head.pAviFileMan;
    avi_FileObject* a = avi_man_GetOrigPropFile(man);
    avi_FileObject* b = avi_man_GetBkupPropFile(man);
    // Files longer than two steps of the comparison.
    uint32_t remain = 0;
    ASSERT_EQ(avi_lib_GetRemainMemorySize(&owner_, &remain), 0u);
    ASSERT_LT(remain, kHeapBytes);
    const uint32_t step = remain / 1024 * 512, length = 2 * step + 1000;
    std::string bytes(length, 'x');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    auto write = [&](const char* name, size_t differAt) {
        std::string copy = bytes;
        if (differAt < copy.size()) copy[differAt] ^= 0x40;
        std::ofstream(sys::host_path(root_ + "/AVF_INFO/" + name), std::ios::binary) << copy;
    };
    struct {
        size_t differAt;
        uint32_t start, end;
        uint32_t result;
    } cases[] = {
        {length, 0, length, 0},              // identical
        {2 * step + 10, 0, length, 1},       // a byte in the third step
        {2 * step + 10, 0, 2 * step + 10, 0},  // ... just outside the range
        {step - 1, step, length, 0},
        {step - 1, step - 1, step, 1},
        {100, 100, 100, 0},                  // an empty range reads nothing
    };
    for (const auto& c : cases) {
        write("AVIN0001.INP", length);
        write("AVIN0001.BNP", c.differAt);
        uint32_t result = 9;
        EXPECT_EQ(avi_agent_CompareRange(agent_, a, b, c.start, c.end, &result), 0u) << c.differAt;
        EXPECT_EQ(result, c.result) << c.differAt << " [" << c.start << ", " << c.end << ")";
        EXPECT_FALSE(avi_file_IsOpen(a));
        EXPECT_FALSE(avi_file_IsOpen(b));
    }
    uint32_t result = 9;
    EXPECT_EQ(avi_agent_CompareRange(agent_, a, b, 10, 9, &result), 4114u);
    EXPECT_EQ(result, 2u);
    // A missing file: not compared.
    std::filesystem::remove(sys::host_path(root_ + "/AVF_INFO/AVIN0001.BNP"));
    EXPECT_NE(avi_agent_CompareRange(agent_, a, b, 0, 10, &result), 0u);
    EXPECT_EQ(result, 2u);
    EXPECT_FALSE(avi_file_IsOpen(a));
    // Without the backup the property files are not identical.
    uint32_t identical = 9;
    EXPECT_EQ(avi_agent_ComparePropFiles(agent_, &identical), 0u);
    EXPECT_EQ(identical, 0u);
}

TEST_F(AviAgentVerify, WithoutAKilobyteOfFreeMemoryTheComparisonHasNoBuffersAndFails) {
    avi_AviFileManager* man = agent_->head.pAviFileMan;
    avi_FileObject* a = avi_man_GetOrigPropFile(man);
    avi_FileObject* b = avi_man_GetBkupPropFile(man);
    plain_file("AVIN0001.INP", 4096);
    plain_file("AVIN0001.BNP", 4096);
    // The comparison's files opened first, then the memory taken down to a few hundred bytes.
    ASSERT_EQ(avi_file_Open(&owner_, a), 0u);
    ASSERT_EQ(avi_file_Open(&owner_, b), 0u);
    uint32_t remain = 0;
    ASSERT_EQ(avi_lib_GetRemainMemorySize(&owner_, &remain), 0u);
    ASSERT_GT(remain, 600u);
    void* hog = nullptr;
    ASSERT_EQ(avi_lib_Malloc(&owner_, remain - 600, &hog), 0u);
    uint32_t result = 9;
    EXPECT_EQ(avi_agent_CompareRange(agent_, a, b, 0, 4096, &result), AVI_SDK_ERR_NO_MEMORY);
    EXPECT_EQ(result, 2u);
    EXPECT_FALSE(avi_file_IsOpen(a));
    EXPECT_FALSE(avi_file_IsOpen(b));
    EXPECT_EQ(avi_lib_Free(&owner_, hog), 0u);
}

TEST_F(AviAgentVerify, ThePropertyFilesAreComparedAndTheirIdentifiersReadWhateverTheThumbnailPathHolds) {
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint8_t other[16];
    std::memcpy(other, spec->indexInfoName, sizeof other);
    other[0] ^= 1;
    // A folder where the thumbnail picture file belongs.
    std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INT"));
    index_file("AVIN0001.INP", 0x0101);
    std::filesystem::copy_file(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INP"),
                               sys::host_path(root_ + "/AVF_INFO/AVIN0001.BNP"));
    uint32_t identical = 9;
    EXPECT_EQ(avi_agent_ComparePropFiles(agent_, &identical), 0u);
    EXPECT_EQ(identical, 1u) << "the two property files are the same";
    // The backup names another identifier: the check finds it although the index is
    // judged damaged for its thumbnail path.
    std::filesystem::remove(sys::host_path(root_ + "/AVF_INFO/AVIN0001.BNP"));
    index_file("AVIN0001.BNP", 0x0101, other);
    EXPECT_EQ(avi_agent_ComparePropFiles(agent_, &identical), 0u);
    EXPECT_EQ(identical, 0u);
    avi_DateTime recorded[3] = {};
    uint32_t kind = 9, target = 9;
    EXPECT_EQ(avi_agent_CheckPropFiles(agent_, 1, &recorded[0], &recorded[1], &recorded[2], 1, 0, &kind, &target), 0u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(target, 0u);
    EXPECT_EQ(state_.GetState(), CS_AviFileState::NEED_FORMAT);
    EXPECT_EQ(avi_cache_GetPropFilesValid(agent_->values.pEntryCache), 1u) << "the foreign-identifier flag";
}

TEST_F(AviAgentVerify, TheFilesAPendingFileStateReliesOnMustBeThereAndWhole) {
    uint32_t kind = 9, target = 9;
    std::filesystem::remove_all(sys::host_path(root_ + "/AVF_INFO"));
    EXPECT_EQ(avi_agent_CheckPropFileStatus(agent_, 1, 0, &kind, &target), 4103u) << "no AVF_INFO";
    EXPECT_EQ(avi_agent_CheckAviFiles(agent_), 4103u);
    std::ofstream(sys::host_path(root_ + "/AVF_INFO")).close();
    EXPECT_EQ(avi_agent_CheckPropFileStatus(agent_, 1, 0, &kind, &target), 4112u) << "a file named AVF_INFO";
    std::filesystem::remove(sys::host_path(root_ + "/AVF_INFO"));
    std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
    plain_file("AVIN0001.INP");
    index_file("AVIN0001.BNP", 0x0101);
    EXPECT_EQ(avi_agent_CheckPropFileStatus(agent_, 1, 0, &kind, &target), 4103u) << "no thumbnail file";
    plain_file("AVIN0001.INT");
    EXPECT_EQ(avi_agent_CheckAviFiles(agent_), 0u);
    struct {
        uint32_t type, kind;
        uint32_t statusKind;
    } cases[] = {
        {1, 0, 0},  // both must be whole: the original is not
        {2, 2, 0},  // the original for restoring the backup
        {2, 1, 1},  // the backup for restoring the original: the original is not looked at
        {0, 0, 0},
        {3, 0, 1},
    };
    for (const auto& c : cases) {
        kind = 9, target = 9;
        EXPECT_EQ(avi_agent_CheckPropFileStatus(agent_, c.type, c.kind, &kind, &target), 0u) << c.type << c.kind;
        EXPECT_EQ(kind, c.statusKind) << c.type << "," << c.kind;
        EXPECT_EQ(target, 0u);
    }
    EXPECT_EQ(avi_agent_CheckAviFiles(nullptr), 4105u);
    EXPECT_EQ(avi_agent_CheckPropFileStatus(nullptr, 1, 0, &kind, &target), 4105u);
}

// The agent's work on the files themselves.
// (The copies, formats and attributes need a mounted medium: the card case's.)
class AviAgentFiles : public AviAgentVerify {};

TEST_F(AviAgentFiles, ARestoreWantsItsSourceAndAKnownType) {
    // (The copy itself, with the medium's free space, is the card case's.)
    plain_file("AVIN0001.INT");
    struct {
        uint32_t type;
        const char* target;
        uint32_t result;
    } cases[] = {
        {1, "AVIN0001.INP", 4103},
        {2, "AVIN0001.BNP", 4103},
        {4, "AVIN0001.INP", 4119},
        {0, "AVIN0001.INP", 4119},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(sys::host_path(root_ + "/AVF_INFO/AVIN0001.INP"));
        std::filesystem::remove(sys::host_path(root_ + "/AVF_INFO/AVIN0001.BNP"));
        plain_file(c.target, 1000);
        state_.SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
        EXPECT_EQ(avi_agent_RestoreAVIndex(agent_, c.type), c.result) << c.type;
        EXPECT_EQ(std::filesystem::file_size(sys::host_path(root_ + "/AVF_INFO/" + c.target)), 1000u) << c.type;
        EXPECT_EQ(state_.GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE) << c.type;
    }
    EXPECT_EQ(avi_agent_RestoreOrigPropFile(nullptr), 4105u);
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_END_MPLS_CHECK), 0u);
    EXPECT_EQ(avi_agent_RestoreBkupPropFile(agent_), 4114u);
}

TEST_F(AviAgentFiles, TheFilesAreDatedAndAskedForTheirFormat) {
    index_file("AVIN0001.INP", 0x0101);
    plain_file("AVIN0001.BNP");
    plain_file("AVIN0001.INT");
    avi_DateTime want[3] = {};
    dates(want);
    avi_DateTime got[3];
    std::memset(got, 0x5A, sizeof got);
    ASSERT_EQ(avi_agent_GetModTimes(agent_, &got[0], &got[1], &got[2]), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].td, want[i].td) << i;
        EXPECT_EQ(got[i].year, want[i].year) << i;
        EXPECT_EQ(got[i].day, want[i].day) << i;
        EXPECT_EQ(got[i].second, want[i].second) << i;
    }
    EXPECT_NE(want[0].year, 0u);
    uint32_t version = 9;
    ASSERT_EQ(avi_agent_GetFormatVersion(agent_, &version), 0u);
    EXPECT_EQ(version, static_cast<uint32_t>(CS_AviSetDef::GetSetSpec()->formatMajor));
    EXPECT_NE(agent_->head.aviHandle, nullptr) << "the index object stays open for the caller's next step";
    // Refused in a check: the dates are cleared all the same.
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_AVI_MPLS_CHECK_WAIT), 0u);
    std::memset(got, 0x5A, sizeof got);
    EXPECT_EQ(avi_agent_GetModTimes(agent_, &got[0], &got[1], &got[2]), 4114u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(got[i].year == 0 && got[i].td == 0 && got[i].second == 0) << i;
    EXPECT_EQ(avi_agent_GetFormatVersion(agent_, &version), 4114u);
    EXPECT_EQ(version, 0u);
}

TEST_F(AviAgentFiles, AnEnlargementNeedsTheIndexOpenAndClosesTheFilesOnFailure) {
    index_file("AVIN0001.INP", 0x0101);
    index_file("AVIN0001.BNP", 0x0101);
    plain_file("AVIN0001.INT");
    const avi_DateTime when{540, 2026, 12, 18, 9, 30, 0};
    EXPECT_NE(avi_agent_EnlargeAVIndex(agent_, &when), 0u);
    EXPECT_FALSE(avi_file_IsOpen(avi_man_GetOrigPropFile(agent_->head.pAviFileMan)));
    EXPECT_EQ(agent_->values.modifyState, AVI_MODIFY_COMPLETE) << "nothing recorded";
    EXPECT_EQ(avi_agent_EnlargeAVIndex(agent_, nullptr), 4114u);
    EXPECT_EQ(avi_agent_EnlargeAVIndex(nullptr, &when), 4105u);
    // Reached through a restore of type 3 in any state of the file state.
    ASSERT_EQ(avi_agent_SetState(agent_, AGNT_STATE_AVI_MPLS_CHECK), 0u);
    EXPECT_EQ(avi_agent_RestoreAVIndex(agent_, 3), 4114u) << "the restore is gated";
}

}  // namespace agent_verify_test
