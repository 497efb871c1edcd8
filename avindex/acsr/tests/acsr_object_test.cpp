// The accessor object: Init for a medium, the mode gate of every state, the consistency
// judge, the DCF path split and the existence query on a folder of the medium.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "platform/sys/sys.h"

namespace acsr_object_test {

CS_AviAcsrInitParam avi_param(uint32_t deviceType, const char* prefix = "B:") {
    CS_AviAcsrInitParam p{};
    std::strncpy(p.prefix, prefix, sizeof p.prefix - 1);
    p.separator = '/';
    p.ownerId = 0x0613;
    for (uint8_t& f : p.contSupport) f = 1;
    p.deviceType = deviceType;
    p.editEntryCount = 64;
    return p;
}

TEST(AviAcsrObject, InitForACardOrTheFlashGoesIdleOnceAndAnUnknownDeviceStaysUninitialised) {
    struct Case {
        uint32_t device;
        uint32_t result;
        uint32_t state;
        uint32_t logId;
    };
    const Case cases[] = {
        {3, 0, CS_AviMainState::IDLE, 202},
        {5, 0, CS_AviMainState::IDLE, 203},
        {2, INT_ERCD_INVALID_PARAM, CS_AviMainState::NOT_INIT, 200},
        {7, INT_ERCD_INVALID_PARAM, CS_AviMainState::NOT_INIT, 200},
    };
    for (const Case& c : cases) {
        CS_AviAcsr acsr;
        ASSERT_NE(acsr.GetLog(), nullptr);
        EXPECT_EQ(acsr.GetLog()->GetLogId(), 200u);
        CS_AviAcsrInitParam p = avi_param(c.device);
        EXPECT_EQ(acsr.Init(&p), c.result) << c.device;
        uint32_t state = 99, fileState = 99;
        EXPECT_EQ(acsr.GetMainState(&state), c.state) << c.device;
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(acsr.GetFileState(&fileState), CS_AviFileState::UNKNOWN);
        EXPECT_EQ(acsr.GetLog()->GetLogId(), c.logId) << c.device;
        EXPECT_EQ(acsr.GetDeviceType(), c.device);
        if (c.result == 0) {
            EXPECT_EQ(acsr.Init(&p), INT_ERCD_SEQUENCE) << "a second Init is refused by the gate";
            uint8_t read = 9;
            EXPECT_EQ(acsr.IsReadAVIndexFile(&read), 0u);
            EXPECT_EQ(read, 0) << "no editor yet";
            EXPECT_EQ(acsr.Dump(), CS_AviMainState::IDLE) << "without an engine the dump answers the state";
        }
    }
    CS_AviAcsr acsr;
    EXPECT_EQ(acsr.Init(nullptr), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr.GetMainState(nullptr), CS_AviMainState::NOT_INIT);
}

TEST(AviAcsrObject, AFailedAllocationInInitGivesItsCodeAndInitCanBeRepeated) {
    // After the constructor's log: the flash-info interface (1), the set definition (2),
    // the set-spec work area (3) and the edit entry list (4).
    struct Case {
        uint32_t failing;
        uint32_t result;
    };
    const Case cases[] = {{3, INT_ERCD_INVALID_PARAM}, {4, INT_ERCD_MALLOC}};
    for (const Case& c : cases) {
        CS_AviAcsr acsr;
        CS_AviAcsrInitParam p = avi_param(3);
        CS_AviMem::FailNth(c.failing);
        EXPECT_EQ(acsr.Init(&p), c.result) << c.failing;
        CS_AviMem::FailNth(0);
        EXPECT_EQ(acsr.GetMainState(nullptr), CS_AviMainState::NOT_INIT);
        EXPECT_EQ(acsr.Init(&p), 0u) << "everything is taken afresh";
        EXPECT_EQ(acsr.GetMainState(nullptr), CS_AviMainState::IDLE);
    }
}

TEST(AviAcsrObject, TheModeGateAdmitsEachCodeByState) {
    constexpr uint32_t N = CS_AviMainState::NOT_INIT, I = CS_AviMainState::IDLE, E = CS_AviMainState::EDITOR_MODE,
                       A = CS_AviMainState::AGENT_MODE, R = CS_AviMainState::REPAIRER_MODE;
    struct Case {
        uint32_t state, code, result;
    };
    const Case cases[] = {
        {N, 2, 0},      {I, 2, 0x208},   {N, 72, 0x208},  {I, 72, 0},      {I, 303, 0x20A}, {E, 1000, 0x20A},
        {A, 154, 0x20A}, {I, 154, 0},    {R, 154, 0},     {E, 154, 0},     {E, 0, 0x208},   {E, 1, 0x208},
        {E, 38, 0x208}, {I, 38, 0},      {E, 4, 0},       {E, 302, 0},     {E, 101, 0},     {E, 105, 0},
        {E, 107, 0x208}, {R, 107, 0},    {R, 131, 0},     {R, 4, 0x208},   {R, 261, 0},     {A, 162, 0},
        {A, 169, 0},    {A, 170, 0x208}, {A, 4, 0x208},   {I, 160, 0},     {E, 160, 0},     {R, 160, 0x208},
        {E, 194, 0x208}, {R, 194, 0},    {E, 237, 0x208}, {E, 247, 0x208}, {E, 248, 0},     {I, 248, 0x208},
        {7, 4, 0x20A} /* a state the system never sets */,
    };
    for (const Case& c : cases) {
        CS_AviMainState s;
        s.SetState(c.state);
        EXPECT_EQ(s.CheckState(c.code), c.result) << "state " << c.state << " code " << c.code;
    }
    // Codes 262 and 263 in every state; the internal numbers and codes 0 and 1 in none.
    const uint32_t internal[] = {0, 1, 6, 7, 42, 53, 54, 55, 61, 62, 70, 71, 77, 83, 84, 85, 88, 89, 97,
                                 147, 148, 149, 150, 151, 152, 158};
    for (uint32_t state : {N, I, E, A, R}) {
        CS_AviMainState s;
        s.SetState(state);
        EXPECT_EQ(s.CheckState(262), 0u) << state;
        EXPECT_EQ(s.CheckState(263), 0u) << state;
        for (uint32_t code : internal) EXPECT_NE(s.CheckState(code), 0u) << state << " " << code;
        EXPECT_EQ(s.CheckState(6), INT_ERCD_INTERNAL) << state;
    }
    // How many codes each state admits: the tables' sizes.
    const uint32_t admitted[] = {3, 34, 224, 12, 58};
    for (uint32_t state : {N, I, E, A, R}) {
        CS_AviMainState s;
        s.SetState(state);
        uint32_t n = 0;
        for (uint32_t code = 0; code < 303; ++code) n += s.CheckState(code) == 0 ? 1 : 0;
        EXPECT_EQ(n, admitted[state]) << state;
    }
    CS_AviMainState s;
    EXPECT_EQ(s.GetState(), CS_AviMainState::NOT_INIT);
    EXPECT_STREQ(s.GetStateStr(2), "EDITOR_MODE");
    EXPECT_STREQ(s.GetStateStr(7), "INVALID STATE");
    CS_AviFileState f;
    f.SetState(9);
    EXPECT_STREQ(f.GetStateStr(), "INVALID STATE");
}

TEST(AviAcsrObject, TheConsistencyJudgesFollowTheirTables) {
    CS_AviAcsr::ConsistencyChecker checker;
    struct Folder {
        uint32_t mode, hasEntry, registered, fileFound, checkFlag, timeEqual, sizeEqual, verdict;
    };
    const Folder folders[] = {
        {0, 0, 1, 1, 1, 1, 1, 3}, {1, 0, 1, 1, 1, 1, 1, 3}, {5, 0, 1, 1, 1, 1, 1, 3},
        {0, 1, 1, 0, 0, 1, 1, 2}, {0, 1, 1, 1, 1, 0, 0, 2}, {0, 1, 1, 1, 0, 0, 0, 1},
        {0, 1, 0, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 0, 0, 0, 1, 2},
        {1, 1, 1, 1, 0, 0, 0, 2}, {1, 1, 0, 1, 0, 0, 1, 3}, {1, 1, 1, 1, 0, 0, 1, 0},
        {2, 1, 0, 0, 0, 0, 0, 3}, {2, 1, 1, 0, 0, 0, 0, 0}, {0, 0x100, 1, 1, 1, 1, 1, 3} /* bytes: 0x100 is false */,
    };
    for (const Folder& c : folders) {
        uint32_t verdict = 99;
        EXPECT_EQ(checker.JudgeFolder(c.mode, c.hasEntry, c.registered, c.fileFound, c.checkFlag, c.timeEqual,
                                      c.sizeEqual, &verdict),
                  0u);
        EXPECT_EQ(verdict, c.verdict) << c.mode << c.hasEntry << c.registered << c.fileFound << c.checkFlag
                                      << c.timeEqual << c.sizeEqual;
    }
    struct Entry {
        uint32_t mode, found, a, b, c, verdict;
    };
    const Entry entries[] = {
        {0, 0, 1, 1, 1, 2}, {1, 0, 1, 1, 1, 2}, {0, 1, 1, 1, 1, 0}, {1, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 0, 1},
        {0, 1, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 1}, {0, 1, 1, 1, 0, 0},
    };
    for (const Entry& c : entries) {
        uint32_t verdict = 99;
        EXPECT_EQ(checker.JudgeEntry(c.mode, c.found, c.a, c.b, c.c, &verdict), 0u);
        EXPECT_EQ(verdict, c.verdict) << c.mode << c.found << c.a << c.b << c.c;
    }
    uint32_t verdict = 99;
    EXPECT_EQ(checker.JudgeEntry(2, 1, 1, 1, 1, &verdict), INT_ERCD_INTERNAL);
    EXPECT_EQ(verdict, 99u) << "no verdict for an unknown mode";
}

TEST(AviAcsrObject, ADcfPathSplitsIntoItsFolderAndFileNamesWithoutTerminators) {
    CS_AviAcsr acsr;
    char folder[8], file[12];
    std::memset(folder, 'x', sizeof folder);
    std::memset(file, 'x', sizeof file);
    EXPECT_EQ(acsr.SplitDcfPath("/100MSDCF/DSC00001.JPG", folder, file), 0u);
    EXPECT_EQ(std::string(folder, 8), "100MSDCF");
    EXPECT_EQ(std::string(file, 12), "DSC00001.JPG");
    EXPECT_EQ(acsr.SplitDcfPath("/100", folder, file), 0u) << "a short path gives what it holds";
    EXPECT_EQ(std::string(folder, 8), std::string("100\0\0\0\0\0", 8));
    EXPECT_EQ(std::string(file, 12), std::string(12, '\0'));
}

TEST(AviAcsrObject, TheIndexFolderIsFoundOnTheMediumAsAFolderOrAFile) {
    const char* tmp = std::getenv("TMPDIR");
    sys::set_root(std::string(tmp ? tmp : "/tmp") + "/avi-acsr-object-" + std::to_string(getpid()));
    std::filesystem::create_directories(sys::host_path("/card/empty", true));
    std::filesystem::create_directories(sys::host_path("/card/kept/AVF_INFO", true));
    std::filesystem::create_directories(sys::host_path("/card/plain", true));
    std::ofstream(sys::host_path("/card/plain/AVF_INFO")).close();
    CS_AviAcsr acsr;
    struct Case {
        const char* root;
        uint8_t exists, isFile;
    };
    const Case cases[] = {{"/card/empty", 0, 0}, {"/card/kept", 1, 0}, {"/card/plain", 1, 1}, {"/card/none", 0, 0}};
    for (const Case& c : cases) {
        uint8_t exists = 9, isFile = 9;
        EXPECT_EQ(acsr.IsExistAVIndexDirectory(c.root, '/', &exists, &isFile), 0u) << c.root;
        EXPECT_EQ(exists, c.exists) << c.root;
        EXPECT_EQ(isFile, c.isFile) << c.root;
    }
    uint8_t isFile = 0;
    EXPECT_EQ(acsr.IsExistAVIndexDirectory(nullptr, '/', nullptr, &isFile), INT_ERCD_INVALID_PARAM);
    EXPECT_EQ(acsr.IsExistAVIndexDirectory("/card/kept", '/', nullptr, &isFile), INT_ERCD_INVALID_PARAM);
    std::error_code ec;
    std::filesystem::remove_all(sys::host_path("/card", true), ec);
}

}  // namespace acsr_object_test
