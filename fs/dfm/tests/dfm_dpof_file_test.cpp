/*
 * Turns print jobs into the order file's text and text back into jobs, nearly all in memory, with
 * no card and no drive tables. compose() and read() wrap the two library calls and own their
 * buffers, so a test handles only strings and vectors. The parser asks about a job's folder
 * through a callback; here that is check(), answering from a Folders record that a test can
 * change. Texts to be parsed are mostly kHeader followed by sections from job_text(), with one
 * detail varied at a time, so a refusal points to that detail.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/dfm/dfm_dpof_file.h"

namespace {

// Builds one job. The prefix holds the first four characters of the object's name and the number
// fills the rest: "DSC0" with object 1 becomes DSC00001. Both name parts are copied at fixed width
// without a terminator, so a caller must pass at least four and five characters.
DfmDpofJob job(uint16_t folder, uint16_t object, uint8_t quantity, DfmDate date = {}, const char* prefix = "DSC0",
               const char* suffix = "VXDCF") {
    DfmDpofJob j{};
    j.objectId = dfm_MakeObjectId(folder, object);
    j.quantity = quantity;
    std::memcpy(j.prefix, prefix, 4);
    std::memcpy(j.suffix, suffix, 5);
    j.date = date;
    return j;
}

// Returns exactly the bytes the composer reports, so a test can also check the end of the text.
// The call passes no buffer size; the buffer must therefore be DFM_WORK_BUF_SIZE long, however few
// jobs are given.
std::string compose(const std::vector<DfmDpofJob>& jobs, uint8_t form, const char* model = "CAM-1",
                    SysRtcDateTime now = {2009, 5, 21, 14, 3, 9, 0}) {
    std::vector<char> buffer(DFM_WORK_BUF_SIZE);
    uint32_t n = dfm_DpofCompose(jobs.data(), static_cast<uint16_t>(jobs.size()), form, model, &now, buffer.data());
    return std::string(buffer.data(), n);
}

// Every folder present with suffix "VXDCF" except as the test says.
struct Folders {
    // Zero matches none of the folder numbers used in these tests, so a default record changes
    // nothing.
    uint16_t absent = 0;
    uint16_t other_suffix = 0;
};
// The answer is 0 when folder and suffix fit, 1 when the folder exists under another suffix, and 2
// when it is absent. With other_suffix = 102, "102ABCDE" gives 0 and "102VXDCF" gives 1. Five
// characters are compared, so the suffix needs no terminator.
uint8_t check(void* context, uint16_t folder, const char* suffix) {
    auto* f = static_cast<Folders*>(context);
    if (folder == f->absent) return 2;
    if (folder == f->other_suffix) return std::strncmp(suffix, "ABCDE", 5) == 0 ? 0 : 1;
    return std::strncmp(suffix, "VXDCF", 5) == 0 ? 0 : 1;
}

struct Read {
    DfmDpofReadResult result;
    std::vector<DfmDpofInfoWork> jobs;
};

// The text is taken by value to give the parser a writable copy of its own. No length is passed,
// so the text has to end in the zero that std::string keeps after its data. Of the full-size
// output only the first `accepted` entries are kept.
Read read(std::string text, Folders folders = {}) {
    std::vector<DfmDpofInfoWork> out(DFM_DPOF_JOB_MAX);
    Read r;
    r.result = dfm_DpofParse(text.data(), check, &folders, out.data(), DFM_DPOF_JOB_MAX);
    r.jobs.assign(out.begin(), out.begin() + r.result.accepted);
    return r;
}

// The creator begins with "QIRU DSC/", which the foreign header further down lacks. The first line
// is 7 characters with its CR LF; a test below cuts it off by that count.
const std::string kHeader = "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"QIRU DSC/CAM-1\"\r\nGEN DTM = 2009:05:21:14:03:09\r\n";

// qty_line and extra are whole lines that bring their own CR LF, and an empty string leaves the
// line out; fmt and src are bare values. The job number stays 001 even when several sections are
// joined, and the parser accepts such repeats.
std::string job_text(const std::string& qty_line, const std::string& fmt, const std::string& src,
                     const std::string& extra = "") {
    return "\r\n[JOB]\r\nPRT PID = 001\r\nPRT TYP = STD\r\n" + qty_line + "IMG FMT = " + fmt + "\r\n<IMG SRC = \"" +
           src + "\">\r\n" + extra;
}

}  // namespace

// Comparing the whole text fixes the order of the lines, the zero padding and the blank line
// before a job, which searches for single lines would not.
TEST(DpofFile, TheSampleFileLineByLine) {
    std::string text = compose({job(100, 1, 2, {2009, 5, 21})}, DFM_DPOF_DATE_DAY_FIRST);
    EXPECT_EQ(text,
              "[HDR]\r\n"
              "GEN REV = 01.10\r\n"
              "GEN CRT = \"QIRU DSC/CAM-1\"\r\n"
              "GEN DTM = 2009:05:21:14:03:09\r\n"
              "\r\n"
              "[JOB]\r\n"
              "PRT PID = 001\r\n"
              "PRT TYP = STD\r\n"
              "PRT QTY = 002\r\n"
              "IMG FMT = EXIF2 -J\r\n"
              "<IMG SRC = \"../DCIM/100VXDCF/DSC00001.JPG\">\r\n"
              "CFG DSC = \"21.05.2009\" -ATR DTM\r\n");
    // Drive 1 has the letter B; the path carries the drive, while the image source inside the file
    // is relative.
    char path[DFM_MRK_PATH_SIZE];
    dfm_MakeMrkPath(1, path);
    EXPECT_STREQ(path, "B:/MISC/AUTPRINT.MRK");
}

// The limit on the creator works out as follows: "QIRU DSC/" takes 9 of the 19 characters, so 10
// are left for the model and "ABCDEFGHIJKLMNO" is cut after J.
TEST(DpofFile, DateFormsClockAndCreatorLimits) {
    char out[16];
    DfmDate d{2009, 5, 21};
    ASSERT_TRUE(dfm_DpofFormatDate(DFM_DPOF_DATE_MONTH_NAME, &d, out));
    EXPECT_STREQ(out, "MAY.21.2009");
    ASSERT_TRUE(dfm_DpofFormatDate(DFM_DPOF_DATE_YEAR_FIRST, &d, out));
    EXPECT_STREQ(out, "2009.05.21");
    EXPECT_FALSE(dfm_DpofFormatDate(3, &d, out));
    DfmDate bad{2009, 13, 1};
    EXPECT_FALSE(dfm_DpofFormatDate(DFM_DPOF_DATE_DAY_FIRST, &bad, out));
    // Form 0 or a job without a date: no CFG DSC line.
    EXPECT_EQ(compose({job(100, 1, 1, d)}, DFM_DPOF_DATE_NONE).find("CFG DSC"), std::string::npos);
    EXPECT_EQ(compose({job(100, 1, 1)}, DFM_DPOF_DATE_DAY_FIRST).find("CFG DSC"), std::string::npos);
    // A clock reading outside 2000..2099 leaves the date-time empty.
    EXPECT_NE(compose({}, 0, "CAM", {1999, 12, 31, 0, 0, 0, 0}).find("GEN DTM = \r\n"), std::string::npos);
    // The time of day is checked as well as the year: hour 24 also empties the field.
    EXPECT_NE(compose({}, 0, "CAM", {2009, 1, 1, 24, 0, 0, 0}).find("GEN DTM = \r\n"), std::string::npos);
    // The creator text stays within 19 characters.
    EXPECT_NE(compose({}, 0, "ABCDEFGHIJKLMNO").find("GEN CRT = \"QIRU DSC/ABCDEFGHIJ\"\r\n"), std::string::npos);
    char digits[8] = {};
    // Getting the start pointer back shows that 1000 was not cut down to three digits.
    EXPECT_EQ(dfm_FormatDigits(digits, 1000, 3), digits);  // too wide: nothing
    EXPECT_EQ(dfm_DpofClampQty(12), 9);
    EXPECT_NE(compose({job(100, 1, 25)}, 0).find("PRT QTY = 009\r\n"), std::string::npos);
}

// Fills the list to its limit with distinct keys. The last job, i = 997, is folder 109, object 98,
// quantity 8 (997 % 9 is 7, plus 1) and prefix "_DSC". Alternating the prefixes shows that each
// job gets its own back.
TEST(DpofFile, NineHundredNinetyEightJobsAreNumberedAndReadBack) {
    std::vector<DfmDpofJob> jobs;
    for (uint16_t i = 0; i < DFM_DPOF_JOB_MAX; ++i) {
        jobs.push_back(job(static_cast<uint16_t>(100 + i / 100), static_cast<uint16_t>(1 + i % 100), 1 + i % 9,
                           {2010, 12, 24}, i % 2 ? "_DSC" : "DSC0"));
    }
    std::string text = compose(jobs, DFM_DPOF_DATE_MONTH_NAME);
    // The month name gives the longest date, 11 characters, so this is the list at its largest.
    EXPECT_LE(text.size(), DFM_WORK_BUF_SIZE);
    EXPECT_NE(text.find("PRT PID = 001\r\n"), std::string::npos);
    EXPECT_NE(text.find("PRT PID = 998\r\n"), std::string::npos);
    Read r = read(text);
    ASSERT_EQ(r.result.accepted, DFM_DPOF_JOB_MAX);
    EXPECT_FALSE(r.result.jobRefused);
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(r.jobs[i].keyword, jobs[i].objectId);
        EXPECT_EQ(r.jobs[i].quantity, jobs[i].quantity);
        EXPECT_EQ(std::string(r.jobs[i].prefix, 4), std::string(jobs[i].prefix, 4));
        EXPECT_EQ(r.jobs[i].year, 2010);
        EXPECT_EQ(r.jobs[i].month, 12);
        EXPECT_EQ(r.jobs[i].day, 24);
    }
}

TEST(DpofFile, ATextToolReadsTheWrittenFileAsCrLfText) {
    if (std::system("command -v file >/dev/null 2>&1") != 0) GTEST_SKIP() << "file is not installed";
    std::string text = compose({job(100, 1, 2, {2009, 5, 21}), job(101, 7, 1)}, DFM_DPOF_DATE_DAY_FIRST);
    // The process id in the name keeps test runs at the same time from sharing a file.
    std::string path = (std::filesystem::temp_directory_path() / ("dpof-" + std::to_string(::getpid()) + ".mrk")).string();
    {
        // The stream lives in its own block so that it is flushed and closed before the tool reads
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string command = "file -b --mime-encoding '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char line[256] = {};
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(fgets(line, sizeof(line), pipe), nullptr);
    pclose(pipe);
    std::filesystem::remove(path);
    EXPECT_EQ(std::string(line), "us-ascii\n");
    // Every line ends with CR LF, the last one too.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // The text starts with "[", so i - 1 cannot go below zero here.
            EXPECT_EQ(text[i - 1], '\r') << i;
        }
    }
}

// Keywords and names are matched without regard to case, and what stands before the header decides
// whether it is found.
TEST(DpofFile, HeadersLowerCaseAndForeignMakers) {
    std::string jobs = job_text("PRT QTY = 002\r\n", "EXIF2 -J", "../DCIM/100VXDCF/DSC00001.JPG");
    std::string lower = kHeader + jobs;
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Read r = read(lower);
    ASSERT_EQ(r.result.accepted, 1);
    EXPECT_EQ(r.jobs[0].keyword, dfm_MakeObjectId(100, 1));
    EXPECT_EQ(r.jobs[0].quantity, 2);

    // The job itself is valid, so accepting none shows that a refused header ends the reading.
    std::string foreign = "[HDR]\r\nGEN REV = 01.10\r\nGEN CRT = \"OTHER CAM\"\r\n" + jobs;
    r = read(foreign);
    EXPECT_TRUE(r.result.headerRefused);
    EXPECT_EQ(r.result.accepted, 0);

    std::string comments = "; made by a camera\r\n\r\nVUQ RGN = BGN\r\nVUQ VEN = \"X\"\r\nVUQ RGN = END\r\n" + kHeader;
    EXPECT_EQ(read(comments + jobs).result.accepted, 1);
    // A lone CR does not count as a line end, so "[HDR]" no longer begins its line here. substr(7)
    // drops the header's own first line.
    EXPECT_TRUE(read("\r[HDR]\r\n" + kHeader.substr(7) + jobs).result.headerRefused);
}

// Each text holds at most one job. The two path lengths count from the slash after the dots:
// "/DCIM/" 6, "100VXDCF/" 9, "XYZ/" 4 and "DSC00001.JPG" 12 make 31, and "WXYZ/" makes 32. In
// "DSC01" the prefix is "DSC0" and the number 1, whereas "DSC0" leaves no digit.
TEST(DpofFile, JobRulesAsOneTable) {
    struct Case {
        const char* what;
        std::string job;
        bool accepted;
        uint8_t quantity;
    };
    const std::string ok_src = "../DCIM/100VXDCF/DSC00001.JPG";
    const std::vector<Case> cases = {
        {"no quantity", job_text("", "EXIF2 -J", ok_src), true, 1},
        {"025", job_text("PRT QTY = 025\r\n", "EXIF2 -J", ok_src), true, 9},
        {"000", job_text("PRT QTY = 000\r\n", "EXIF2 -J", ok_src), false, 0},
        {"one digit", job_text("PRT QTY = 1\r\n", "EXIF2 -J", ok_src), false, 0},
        {"keys without blank", job_text("PRTQTY = 003\r\n", "EXIF2 -J", ok_src), true, 3},
        {"tab in format", job_text("", "EXIF2\t-J", ok_src), true, 1},
        {"EXIF1", job_text("", "EXIF1 -J", ok_src), false, 0},
        {"no leading dots", job_text("", "EXIF2 -J", "/DCIM/100VXDCF/DSC00001.JPG"), false, 0},
        {"backslashes", job_text("", "EXIF2 -J", "..\\DCIM\\100VXDCF\\DSC00001.JPG"), false, 0},
        {"not a JPEG", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC00001.THM"), false, 0},
        {"folder 099", job_text("", "EXIF2 -J", "../DCIM/099VXDCF/DSC00001.JPG"), false, 0},
        {"object 0", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC00000.JPG"), false, 0},
        {"PSL passed over", job_text("PRT PSL = NML\r\n", "EXIF2 -J", ok_src), true, 1},
        {"comment and vendor region inside",
         "\r\n[JOB]\r\nPRT PID = 001\r\n; note\r\nPRT TYP = STD\r\nVUQ RGN = BGN\r\nVUQ X = 1\r\nVUQ RGN = END\r\n"
         "IMG FMT = EXIF2 -J\r\n<IMG SRC = \"" + ok_src + "\">\r\n",
         true, 1},
        {"another section", "\r\n[ABC]\r\nPRT PID = 001\r\n", false, 0},
        // A section begins its line; a name is at most eight characters, its number the
        // digits after the four of the prefix.
        {"blank before the section", "\r\n  [JOB]\r\nPRT PID = 001\r\nPRT TYP = STD\r\nIMG FMT = EXIF2 -J\r\n"
         "<IMG SRC = \"" + ok_src + "\">\r\n", false, 0},
        {"name of seven", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC0001.JPG"), true, 1},
        {"name of five", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC01.JPG"), true, 1},
        {"name of four", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC0.JPG"), false, 0},
        {"name of nine", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC000001.JPG"), false, 0},
        // A path of 32 characters, and one whose closing quote never comes.
        {"path of 32", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/WXYZ/DSC00001.JPG"), false, 0},
        {"path of 31", job_text("", "EXIF2 -J", "../DCIM/100VXDCF/XYZ/DSC00001.JPG"), true, 1},
        {"unclosed path", "\r\n[JOB]\r\nPRT PID = 001\r\nPRT TYP = STD\r\nIMG FMT = EXIF2 -J\r\n<IMG SRC = \"../DCIM/100VXDCF/DSC00001.JPG", false, 0},
    };
    for (const Case& k : cases) {
        Read r = read(kHeader + k.job);
        EXPECT_EQ(r.result.accepted == 1, k.accepted) << k.what;
        // EXPECT does not stop the test, so the count is checked again before jobs[0] is touched.
        if (k.accepted && r.result.accepted == 1) {
            EXPECT_EQ(r.jobs[0].quantity, k.quantity) << k.what;
        }
        if (!k.accepted) {
            EXPECT_TRUE(r.result.noJob) << k.what;
        }
    }
}

TEST(DpofFile, DatesOfAJob) {
    struct Case {
        const char* text;
        bool accepted;
        DfmDate date;
    };
    const Case cases[] = {
        {"21.05.2009", true, {2009, 5, 21}}, {"2009/05/21", true, {2009, 5, 21}}, {"MAY.21.2009", true, {2009, 5, 21}},
        {"DEC.24.2009", true, {2009, 12, 24}}, {"2009.5.21", true, {2009, 5, 21}}, {"21. 5.2009", true, {2009, 5, 21}},
        {"1.2.3.4", false, {}},       // more than three fields
        {"21.05.2009.1", false, {}},  // over 11 characters
        {"12345.1.1", false, {}},     // a field of five characters
    };
    for (const Case& k : cases) {
        std::string extra = std::string("CFG DSC = \"") + k.text + "\" -ATR DTM\r\n";
        Read r = read(kHeader + job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC00001.JPG", extra));
        ASSERT_EQ(r.result.accepted == 1, k.accepted) << k.text;
        if (!k.accepted) continue;
        EXPECT_EQ(r.jobs[0].year, k.date.year) << k.text;
        EXPECT_EQ(r.jobs[0].month, k.date.month) << k.text;
        EXPECT_EQ(r.jobs[0].day, k.date.day) << k.text;
    }
    // A job without a date after one with a date carries none.
    std::string two = kHeader +
                      job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC00001.JPG", "CFG DSC = \"21.05.2009\" -ATR DTM\r\n") +
                      job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC00002.JPG");
    Read r = read(two);
    ASSERT_EQ(r.result.accepted, 2);
    // Year 0 stands for no date; a value left over from the first job would show here.
    EXPECT_EQ(r.jobs[1].year, 0);
}

// The callback answers 0, 2, 1 and 0 for the four jobs in turn, so the first and the fourth
// remain, in file order.
TEST(DpofFile, TheFolderTableDecidesOverEachJob) {
    Folders folders;
    folders.absent = 101;
    folders.other_suffix = 102;
    std::string text = kHeader + job_text("", "EXIF2 -J", "../DCIM/100VXDCF/DSC00001.JPG") +
                       job_text("", "EXIF2 -J", "../DCIM/101VXDCF/DSC00001.JPG") +
                       job_text("", "EXIF2 -J", "../DCIM/102VXDCF/DSC00001.JPG") +
                       job_text("", "EXIF2 -J", "../DCIM/102ABCDE/DSC00002.JPG");
    Read r = read(text, folders);
    ASSERT_EQ(r.result.accepted, 2);
    EXPECT_EQ(r.jobs[0].keyword, dfm_MakeObjectId(100, 1));
    EXPECT_EQ(r.jobs[1].keyword, dfm_MakeObjectId(102, 2));
    EXPECT_TRUE(r.result.jobRefused);  // 102VXDCF names a folder whose suffix differs
    EXPECT_FALSE(r.result.noJob);
}
