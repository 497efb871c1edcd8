// The managers' result codes: conversion of component codes, of file-access codes and of
// manager and AV index codes into the media core's numbers, and the error line.
#include <gtest/gtest.h>

#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/utils/tests/console_fixture.h"

namespace mmgr_err_test {

using namespace MMgrGlobal;

// The rows pin that a single listed code wins over its class: 0x0EF00001 answers ER_NO_EXIST while
// its neighbour 0x0EF00099 falls to ER_INTERNAL. Codes already in the managers' own 0x31 range
// come back unchanged, even 0x310000FF, which has no special row.
TEST(MMgrErrCodes, ComponentCodesTakeTheExceptionThenTheClass) {
    const struct {
        UInt32 code;
        ErrCd result;
    } cases[] = {
        {0, ER_OK}, {1, ER_INVALID_PARAM}, {0x31000007, 0x31000007}, {0x310000FF, 0x310000FF},
        {0x0E200005, ER_DRIVE}, {0x0EF00099, ER_INTERNAL}, {0x0EF20003, ER_OK}, {0x0EF00001, ER_NO_EXIST},
        {0x0E900001, ER_DRIVE}, {0x0E910001, ER_HARDWARE}, {0x0EF00007, ER_OK}, {0x32100001, ER_CANCELED},
        {0xA0F30001, ER_CANCELED}, {0x12520001, ER_UNRECOGNIZED}, {0x12620001, ER_ACCESS},
        {0x12810001, ER_INVALID_PARAM}, {0xFA511206, ER_UNCONFORM}, {0x32400008, ER_NO_MEDIUM},
        {0x23000003, ER_DISABLED}, {0x0C000B00, ER_DRIVE},
    };
    // EXPECT lets the loop go on after a mismatch, and the hex code in the message tells which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(MMgrErr::ConvComponentCode(c.code), c.result) << std::hex << c.code;
}

// The same number can mean something else here than in the component table: 0x0EF00007 is the end
// of a file instead of ER_OK, 0x0E900001 is ER_HARDWARE instead of ER_DRIVE, and 0x31000007 is not
// passed through but becomes ER_INTERNAL. The converter has to be chosen by where a code came
// from.
TEST(MMgrErrCodes, FileCodesHaveTheirOwnTable) {
    const struct {
        UInt32 code;
        ErrCd result;
    } cases[] = {
        {0, ER_OK}, {1, ER_INVALID_PARAM}, {0x0EF00001, ER_OBJECT_NAME_NOT_FOUND}, {0x0EF00007, ER_END_OF_FILE},
        {0x0EF0000B, ER_FAILED}, {0x0EF0000F, ER_MEDIUM}, {0x0E900001, ER_HARDWARE}, {0x0EF20002, ER_OK},
        {0x0E800007, ER_SEQUENCE}, {0x0EF00099, ER_INTERNAL}, {0x31000007, ER_INTERNAL},
    };
    for (const auto& c : cases) EXPECT_EQ(MMgrErr::ConvFileCode(c.code), c.result) << std::hex << c.code;
}

// Unlisted codes fall to 26 for a manager and to 8 for the AV index, as ER_DISC_ACCESS + 1 shows
// just past a listed one. Codes such as 0x32400006 are told apart by the AV index conversion only:
// 4098 there, 26 for a manager.
TEST(MMgrErrCodes, ManagerAndAvIndexCodesBecomeMediaCoreNumbers) {
    const struct {
        UInt32 code, manager, avi;
    } cases[] = {
        {0, 0, 0},
        {ER_APP_FORMAT, 26, 8},
        {ER_NOTSAME_MEDIA_ID, 70, 8},
        {ER_INTERNAL, 8, 8},
        {ER_CMD_CONFLICT, 9, 9},
        {ER_INVALID_PARAM, 5, 5},
        {ER_DISABLED, 44, 44},
        {ER_NEED_THUMBNAIL, 26, 8},
        {ER_DISC_ACCESS, 4115, 4115},
        {ER_ACCESS_DENIED, 4096, 4096},
        {ER_DISC_ACCESS + 1, 26, 8},
        {0x32100001, 26, 8},
        {0x32400006, 26, 4098},
        {0x32200002, 26, 260},
        {1, 26, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MMgrErr::ConvToMprErrCd(c.code), c.manager) << std::hex << c.code;
        EXPECT_EQ(MMgrErr::ConvAviToMprErrCd(c.code), c.avi) << std::hex << c.code;
    }
}

// A top byte without a name of its own, such as 0x77, gets the managers' prefix too, so "(MMGR)"
// alone does not prove that a manager made the code.
TEST(MMgrErrCodes, ComponentPrefixFollowsTheTopByte) {
    EXPECT_STREQ(MMgrErr::PrefixOf(0x0E200005), "(DFS):0x");
    EXPECT_STREQ(MMgrErr::PrefixOf(0x32100001), "(AVI):0x");
    EXPECT_STREQ(MMgrErr::PrefixOf(0xA0400001), "(HDAVCIFO):0x");
    EXPECT_STREQ(MMgrErr::PrefixOf(0x31000005), "(MMGR):0x");
    EXPECT_STREQ(MMgrErr::PrefixOf(0x77000000), "(MMGR):0x");
}

class MMgrErrLine : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "mmgr-err"; }
    // The mark goes out after the step's own text, so a step that prints nothing still ends the
    // read at once instead of running into the timeout.
    template <class Step>
    std::string Shown(Step step) {
        step();
        MonLib::PutStr("<END>");
        return m_link.read_until("<END>", kTimeout);
    }
};

TEST_F(MMgrErrLine, ReportsPrintOneLineAndAnswerTheConvertedCode) {
    MMgr_Mcmd::m_bErr = true;
    MMgr_Mcmd::m_bDbg = false;
    ErrCd rc = 0;
    std::string out = Shown([&] {
        rc = MMgrErr::ReportError(2, 10, ER_CMD_CONFLICT, "avimmgr/AviMMgr",
                                  "MMgrGlobal::ErrCd AviMMgr::Mount(MprIf::MountParam*)", 70000, nullptr, true);
    });
    EXPECT_EQ(rc, ER_CMD_CONFLICT);
    EXPECT_NE(out.find("[MMGR][AVI] ## ERROR(MMGR):0x31000005 ## avimmgr/AviMMgr(70000) "
                       "MMgrGlobal::ErrCd AviMMgr::Mount(MprIf::MountParam*)()"),
              std::string::npos)
        << out;
    // The line shows the raw component code with its own prefix, while the caller gets the
    // converted one. Kind 4 has no name and prints as UNKNOWN.
    out = Shown([&] { rc = MMgrErr::ReportConvError(4, 104, 0x0E200005, "mmgrcontrol/MMgrCtrl", "f", 7, nullptr, true); });
    EXPECT_EQ(rc, ER_DRIVE);
    EXPECT_NE(out.find("[MMGR][UNKNOWN] ## ERROR(DFS):0x0E200005 ## mmgrcontrol/MMgrCtrl(7) f()"), std::string::npos)
        << out;
    // Ordinary file outcomes stay off the error channel unless the debug channel is on.
    out = Shown([&] { rc = MMgrErr::ReportConvFileError(2, 200, 0x0EF00004, "avimmgr/AviMMgr", "g", 9, nullptr); });
    // Holding the line back does not change the answer: the converted code is still returned.
    EXPECT_EQ(rc, ER_NO_SUCH_FILE);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    // This code is no ordinary outcome, so it prints with the debug channel off, under the file
    // prefix instead of one taken from the top byte.
    out = Shown([&] { rc = MMgrErr::ReportConvFileError(2, 200, 0x0E400001, "avimmgr/AviMMgr", "g", 9, nullptr); });
    EXPECT_EQ(rc, ER_ACCESS);
    EXPECT_NE(out.find("[MMGR][AVI] ## ERROR(MMGR/FileIf):0x0E400001"), std::string::npos) << out;
    // Nothing for 0, nothing with the error channel off.
    out = Shown([&] { rc = MMgrErr::ReportConvError(2, 1, 0, "x", "y", 1, nullptr, true); });
    EXPECT_EQ(rc, ER_OK);
    EXPECT_EQ(out.find("ERROR"), std::string::npos);
    MMgr_Mcmd::m_bErr = false;
    out = Shown([&] { rc = MMgrErr::ReportConvError(2, 1, 0x0E200005, "x", "y", 1, nullptr, true); });
    EXPECT_EQ(out.find("ERROR"), std::string::npos);
    // The switch is a static member, so the false set above would otherwise last into the next
    // step and into later tests of the same process.
    MMgr_Mcmd::m_bErr = true;
    out = Shown([&] { MMgrErr::ConvErrorCodeNoLog(ER_INTERNAL); });
    EXPECT_NE(out.find("MMgrErr::ConvErrorCodeNoLog : 31000006"), std::string::npos) << out;
}

}  // namespace mmgr_err_test
