// The accessor's answers without an open index, on a folder of the sandbox: the counts, the
// AVCHD state and the flag of the flash information's GRec record (the copy the accessor
// keeps, or an attached flash-info accessor's answer), a path's file information, and the
// refusals of the marker files' writer (the card cases write them); a binary-log record
// printed as text, the two refused limit queries and the index files' paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/acsr/tests/acsr_mgr_case.h"
#include "avindex/sdk/avi_sdk.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"
#include "platform/sys/sys.h"

namespace acsr_api_info_test {

// Each case gets its own manager scope and accessor over an empty sandbox folder. TearDown closes
// no editor, so a case that calls NewEditor also calls DeleteEditor before it ends.
class AviAcsrInfoApi : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps test processes that run side by side out of each other's tree.
        // Cases within one process reuse the same name, so it is the removal in TearDown that
        // gives the next one an empty folder.
        sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-info-" + std::to_string(getpid()));
        std::filesystem::create_directories(sys::host_path(kRoot, true));
        // A fatal assertion inside Start returns from Start alone; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(m_mgr.Start(false));
        acsr_ = make(3, nullptr);
        ASSERT_NE(acsr_, nullptr);
    }
    void TearDown() override {
        // The accessor goes before the manager it was made under, the reverse of SetUp. After a
        // SetUp that stopped early the pointer is still null, and deleting null does nothing.
        delete acsr_;
        m_mgr.Stop();
        std::error_code ec;
        std::filesystem::remove_all(sys::host_path("/"), ec);
    }
    // Hands the caller an accessor to delete, or null when Init fails, because gtest's fatal
    // assertions cannot be used in a function that returns a value. The read-only flag is
    // deliberately not set here: the marker-file case starts from that unset state.
    CS_AviAcsr* make(uint32_t deviceType, const CS_FlashAcsr* flash) {
        CS_AviAcsr* a = new CS_AviAcsr;
        CS_AviAcsrInitParam p{};
        std::snprintf(p.prefix, sizeof p.prefix, "%s", kRoot);
        p.separator = '/';
        p.flashAcsr = flash;
        // The operations table goes in only together with a flash accessor; without one both
        // fields are null.
        p.flashOps = flash != nullptr ? &CS_FlashAcsr::JournalOps() : nullptr;
        p.ownerId = 0x0613;
        for (uint8_t& f : p.contSupport) f = 1;
        p.deviceType = deviceType;
        p.editEntryCount = 64;
        if (a->Init(&p) != 0) {
            delete a;
            return nullptr;
        }
        return a;
    }
    // The path is appended straight to the root, so it must start with a slash: "/MODELCFG.IND"
    // becomes "/acsr-info/MODELCFG.IND" before it is mapped to the host.
    static std::string host(const std::string& path) { return sys::host_path(std::string(kRoot) + path); }
    static void put(const std::string& path, const std::string& bytes) {
        // Missing parent folders are made too, so putting one picture under /DCIM/100MSDCF also
        // creates the folder that the file-information case asks about.
        std::filesystem::create_directories(std::filesystem::path(host(path)).parent_path());
        std::ofstream(host(path), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string read(const std::string& path) {
        std::ifstream in(host(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static constexpr const char* kRoot = "/acsr-info";
    // Owned by the fixture. A case may delete it and store another, and TearDown deletes whichever
    // is here.
    CS_AviAcsr* acsr_ = nullptr;
    avitest::AcsrMgrScope m_mgr;
};

TEST_F(AviAcsrInfoApi, WithoutAGRecRecordTheQueryInformationIsEmptyButItsTwoFixedWords) {
    uint8_t present = 9;
    uint32_t query[18];
    // The pattern is neither 0 nor 1, so a word the call leaves unwritten fails the checks below.
    std::memset(query, 0xAB, sizeof query);
    ASSERT_EQ(acsr_->GetQueryInfo(&present, query), 0u);
    EXPECT_EQ(present, 0);
    for (uint32_t i = 0; i < 14; ++i) EXPECT_EQ(query[i], 0u) << "word " << i;
    // These two words are 1 although the flag says no record is present, so a caller has to go by
    // the flag and not by a nonzero word.
    EXPECT_EQ(query[14], 1u);
    EXPECT_EQ(query[15], 1u);
    EXPECT_EQ(query[16], 0u);
}

TEST_F(AviAcsrInfoApi, TheEnginesCountsAnswerEachQueryInEachOfItsModes) {
    // An editor whose counts are the record's, and its query information copied into the
    // flash information as every change of the index copies it.
    uint32_t seed[18] = {};
    seed[0] = 17;   // AVCHD contents
    seed[2] = 250;  // DCF contents
    seed[12] = 5;   // AVCHD play-list contents
    ASSERT_EQ(acsr_->NewEditor(seed), 0u);
    // The queries have to find the counts after the editor is gone as well: the second check_all
    // runs after DeleteEditor and still expects 17, 250 and 5.
    ASSERT_EQ(acsr_->SyncGRecInfoFromEditor(4, avi_sdk_GetEngines(acsr_).editor), 0u);
    // A fatal assertion in here leaves the lambda only, so the case still goes on to close the
    // editor.
    const auto check_all = [&](bool editing) {
        uint8_t present = 0;
        uint32_t query[18];
        std::memset(query, 0xAB, sizeof query);
        ASSERT_EQ(acsr_->GetQueryInfo(&present, query), 0u);
        EXPECT_EQ(present, 1);
        EXPECT_EQ(query[0], 17u);
        EXPECT_EQ(query[2], 250u);
        EXPECT_EQ(query[12], 5u);
        EXPECT_EQ(query[14], 1u);
        EXPECT_EQ(query[15], 1u);
        EXPECT_EQ(query[16], 0u) << "the editor keeps no AVCHD state";
        uint32_t count = 0, playList = 0;
        ASSERT_EQ(acsr_->GetAVCHDContentCountForRepair(&count, &playList), 0u);
        EXPECT_EQ(count, 17u);
        EXPECT_EQ(playList, 5u);
        uint32_t state = 9;
        ASSERT_EQ(acsr_->GetAVCHDState(&state), 0u);
        EXPECT_EQ(state, 0u);
        // Starting from 9 tells a written 0 from an output that was not touched.
        uint8_t flag = 9;
        if (editing) {
            ASSERT_EQ(acsr_->GetGRecFlag(&flag), 0u);
            EXPECT_EQ(flag, 0);
        } else {
            EXPECT_EQ(acsr_->GetGRecFlag(&flag), INT_ERCD_SEQUENCE) << "the flag only while editing";
            EXPECT_EQ(flag, 9) << "nothing written when refused";
        }
    };
    check_all(true);
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    check_all(false);
}

TEST_F(AviAcsrInfoApi, AFlashInfoAccessorsFailureIsReturnedAsItCameWithTheOutputsCleared) {
    // A flash-info accessor not started answers each question with its own failure.
    CS_FlashAcsr flash;
    GRecInfo g{};
    const uint32_t failure = flash.UpdateGRecInfoCache(&g);
    // The expected code is taken from the flash accessor itself. It must not be 0, or the
    // comparisons below would accept a success.
    ASSERT_NE(failure, 0u);
    delete acsr_;
    // The flash accessor is handed over in Init, so the fixture's accessor, made without one, has
    // to be replaced.
    acsr_ = make(3, &flash);
    ASSERT_NE(acsr_, nullptr);
    // Without an open editor GetGRecFlag answers INT_ERCD_SEQUENCE, which would hide the flash
    // accessor's failure.
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    uint8_t present = 9, flag = 9;
    uint32_t query[18];
    std::memset(query, 0xAB, sizeof query);
    uint32_t count = 9, playList = 9, state = 9;
    EXPECT_EQ(acsr_->GetQueryInfo(&present, query), failure);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(query[14], 0u) << "the record is cleared, not converted";
    EXPECT_EQ(acsr_->GetAVCHDContentCountForRepair(&count, &playList), failure);
    // Both counts started at 9, so one left unwritten would make the sum 9 and two would make it
    // 18.
    EXPECT_EQ(count + playList, 0u);
    EXPECT_EQ(acsr_->GetAVCHDState(&state), failure);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(acsr_->GetGRecFlag(&flag), failure);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
}

TEST_F(AviAcsrInfoApi, AMissingOutputIsRefusedAndTheOtherLeftAlone) {
    // The editor is open so that GetGRecFlag's demand for editing is met and its refusal below can
    // be put down to the null argument.
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    uint8_t byte = 9;
    uint32_t word = 9;
    uint32_t query[18];
    std::memset(query, 0xAB, sizeof query);
    // Each call passes one null, and any other output points at the shared byte, word or query, so
    // the same three checks after each call show a stray write.
    const struct {
        const char* name;
        std::function<uint32_t()> call;
    } cases[] = {
        {"GetQueryInfo flag", [&] { return acsr_->GetQueryInfo(nullptr, query); }},
        {"GetQueryInfo record", [&] { return acsr_->GetQueryInfo(&byte, nullptr); }},
        {"GetAVCHDContentCountForRepair count", [&] { return acsr_->GetAVCHDContentCountForRepair(nullptr, &word); }},
        {"GetAVCHDContentCountForRepair play list", [&] { return acsr_->GetAVCHDContentCountForRepair(&word, nullptr); }},
        {"GetAVCHDState", [&] { return acsr_->GetAVCHDState(nullptr); }},
        {"GetGRecFlag", [&] { return acsr_->GetGRecFlag(nullptr); }},
        {"GetFileInfo path", [&] { return acsr_->GetFileInfo(nullptr, &byte, query); }},
        {"GetFileInfo flag", [&] { return acsr_->GetFileInfo("/acsr-info", nullptr, query); }},
        {"GetFileInfo record", [&] { return acsr_->GetFileInfo("/acsr-info", &byte, nullptr); }},
        {"IsForeignOwner", [&] { return acsr_->IsForeignOwner(nullptr); }},
    };
    // The shared values are not reset between calls. A stray write therefore shows up in the later
    // rows too, and the first name reported is the one to look at.
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), INT_ERCD_INVALID_PARAM) << c.name;
        EXPECT_EQ(byte, 9) << c.name;
        EXPECT_EQ(word, 9u) << c.name;
        EXPECT_EQ(query[0], 0xABABABABu) << c.name;
    }
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
}

TEST_F(AviAcsrInfoApi, AFilesInformationComesFromTheMediumAndAMissingPathIsNoFailure) {
    put("/DCIM/100MSDCF/DSC00001.JPG", std::string(1234, 'j'));
    uint8_t exists = 9;
    CS_AviFileInformation info{};
    ASSERT_EQ(acsr_->GetFileInfo("/acsr-info/DCIM/100MSDCF/DSC00001.JPG", &exists, &info), 0u);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(info.folderFlag, 0u);
    EXPECT_EQ(info.size, 1234u);
    // The time comes from the host's clock when the file was made, so only a lower bound can be
    // checked.
    EXPECT_GE(info.dateTime[1].year, 2000) << "the modification date-time";

    // The record is reused, so it is filled with a pattern first; values left from the previous
    // answer could otherwise pass for new ones.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(acsr_->GetFileInfo("/acsr-info/DCIM/100MSDCF", &exists, &info), 0u);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(info.folderFlag, 1u);

    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(acsr_->GetFileInfo("/acsr-info/DCIM/100MSDCF/DSC09999.JPG", &exists, &info), 0u);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(info.size, 0u) << "the record is cleared";
    EXPECT_EQ(info.folderFlag, 0u);
    // Here the parent folder is missing as well, and the answer is the same: return 0 with the
    // exists flag at 0.
    ASSERT_EQ(acsr_->GetFileInfo("/acsr-info/NOFOLDER/FILE.JPG", &exists, &info), 0u);
    EXPECT_EQ(exists, 0);
}

TEST_F(AviAcsrInfoApi, TheMarkerFilesAreRefusedBeforeAnyFileIsTouched) {
    const std::string data = "MODEL-A1";
    // This file is the witness: the last check reads it back, and a removal would give "" and an
    // overwrite other bytes than "old".
    put("/MODELCFG.IND", "old");
    EXPECT_EQ(acsr_->WriteModelConfigFile(1, data.data(), data.size()), INT_ERCD_SEQUENCE)
        << "the medium's access is not set yet";
    acsr_->SetReadOnlyFlag(1);
    EXPECT_EQ(acsr_->WriteModelConfigFile(1, data.data(), data.size()), INT_ERCD_SEQUENCE) << "read only";
    // From here on the medium is writable, so the next two refusals come from the arguments and
    // not from the access state.
    acsr_->SetReadOnlyFlag(0);
    EXPECT_EQ(acsr_->WriteModelConfigFile(0, nullptr, 4), INT_ERCD_INVALID_PARAM) << "a size without data";
    // One byte above the limit: the card cases write 255 bytes successfully.
    const std::string tooLong(256, 'x');
    EXPECT_EQ(acsr_->WriteModelConfigFile(0, tooLong.data(), tooLong.size()), INT_ERCD_INVALID_PARAM)
        << "a file the writers would cut short";
    // The medium is writable and the data valid by now, which leaves the open editor as the reason
    // for the refusal.
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    EXPECT_EQ(acsr_->WriteModelConfigFile(0, data.data(), data.size()), INT_ERCD_SEQUENCE) << "only while idle";
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
    EXPECT_EQ(read("/MODELCFG.IND"), "old");
}

TEST_F(AviAcsrInfoApi, ALogRecordIsPrintedAsTheTextsOfItsNumbers) {
    const uint32_t module = 0, function = 18, error = INT_ERCD_INVALID_PARAM;
    // The expected texts come from the same tables the printer's numbers refer to, so the case
    // pins the layout of each line and not the wording.
    const std::string func = CS_AviMonTable::GetFuncText(module, function);
    const std::string err = CS_AviMonTable::GetErrorText(module, error);
    const std::string param = CS_AviMonTable::GetParamText(module);
    const struct {
        // The id picks the layout. The line number 77 appears for 4099 alone, and 4100 shows the
        // error as an eight-digit number instead of its text.
        uint32_t id;
        std::string expected;
    } cases[] = {
        {4098, func + " Error=[" + err + "]\n"},
        {4099, func + " Error=[" + err + "]: Line(77)\n"},
        {4100, param + " =[00000202]\n"},
        {4101, func + "\n"},
    };
    for (const auto& c : cases) {
        // Reading the captured output ends the capture, so each record needs a new one.
        testing::internal::CaptureStdout();
        EXPECT_EQ(CS_AviAcsr::PrintLogString(c.id, module, function, error, 77), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.id;
    }
    testing::internal::CaptureStdout();
    // An id with no layout still returns 0; the printed message is the sign that it was not known.
    EXPECT_EQ(CS_AviAcsr::PrintLogString(4097, module, function, error, 77), 0u);
    const std::string unknown = testing::internal::GetCapturedStdout();
    EXPECT_NE(unknown.find("[CS_AviAcsr][PrintLogString]:Error:Unknown Message ID"), std::string::npos) << unknown;
}

TEST_F(AviAcsrInfoApi, TheLimitQueriesAreRefusedInEveryState) {
    const auto refused = [&](const char* mode) {
        for (uint32_t kind = 0; kind < 6; ++kind) {
            // Set again for each kind and passed to both queries, so the check after them covers a
            // write by either one.
            uint32_t value = 9;
            EXPECT_EQ(acsr_->GetSetSpecValue84(kind, &value), INT_ERCD_INTERNAL) << mode << " kind " << kind;
            EXPECT_EQ(acsr_->GetSetSpecValue85(kind, &value), INT_ERCD_INTERNAL) << mode << " kind " << kind;
            EXPECT_EQ(value, 9u) << mode;
        }
    };
    refused("idle");
    ASSERT_EQ(acsr_->NewEditor(nullptr), 0u);
    // The same code is expected as when idle, not INT_ERCD_SEQUENCE: opening an editor does not
    // change the answer.
    refused("editing");
    ASSERT_EQ(acsr_->DeleteEditor(), 0u);
}

TEST_F(AviAcsrInfoApi, TheIndexFilesPathsAreBuiltInClearedBuffers) {
    char original[CS_AviAcsr::kAviFilePathSize], backup[CS_AviAcsr::kAviFilePathSize],
        thumbnail[CS_AviAcsr::kAviFilePathSize];
    // Filled with a nonzero byte so that anything not cleared behind the path can be seen.
    for (char* b : {original, backup, thumbnail}) std::memset(b, 'z', CS_AviAcsr::kAviFilePathSize);
    ASSERT_EQ(acsr_->MakeAviFilePaths(original, backup, thumbnail), 0u);
    EXPECT_STREQ(original, "/acsr-info/AVF_INFO/AVIN0001.INP");
    EXPECT_STREQ(backup, "/acsr-info/AVF_INFO/AVIN0001.BNP");
    EXPECT_STREQ(thumbnail, "/acsr-info/AVF_INFO/AVIN0001.INT");
    // The check runs from the terminator to the end of the buffer.
    // "/acsr-info/AVF_INFO/AVIN0001.INP" has 32 characters, so index 32 and all after it must be
    // 0.
    for (char* b : {original, backup, thumbnail})
        for (size_t i = std::strlen(b); i < CS_AviAcsr::kAviFilePathSize; ++i) ASSERT_EQ(b[i], 0) << b << " at " << i;
    EXPECT_EQ(acsr_->MakeAviFilePaths(original, nullptr, thumbnail), INT_ERCD_INVALID_PARAM);
}

}  // namespace acsr_api_info_test
