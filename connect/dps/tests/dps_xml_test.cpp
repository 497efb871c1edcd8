// Direct print: the camera's texts as the printer reads them (and as xmllint does), and the
// printer's texts, well-formed or not, read into records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"

namespace dps_xml_test {

const std::string kHead = "<?xml version=\"1.0\"?>\n<dps xmlns=\"http://www.cipa.jp/dps/schema/\">\n";

// The tests note this count before they start and compare it at the end, so a record, text or
// input copy left behind on a success or error path shows up as a difference. It calls
// pfw_alloc_default_init on each read, so repeated calls must leave the count as it stands.
uint16_t live_blocks() { return pfw_alloc_default_init()->liveBlocks; }

// xmllint over the text, fed on its standard input.
bool well_formed(const std::string& text) {
    // popen starts a shell even where xmllint is not installed. The shell then exits with 127, so
    // a missing tool makes the checks fail instead of letting them pass unnoticed.
    FILE* p = popen("xmllint --noout - >/dev/null 2>&1", "w");
    if (p == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), p);
    int st = pclose(p);
    // WEXITSTATUS means something only after a normal exit, so a tool ended by a signal counts as
    // "not well-formed".
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Shorthand for a fresh record. It is normally handed straight to write(), which gives it away, so
// a caller needs a new one for each message.
template <typename T>
T* record() {
    return dps_NewRecord<T>();
}

// Writes and returns the text ("" on failure, the result in `result`).
std::string write(uint32_t direction, uint32_t kind, void* rec, int32_t* result = nullptr) {
    DpsMessageHolder holder{direction, kind, rec};
    char* text = nullptr;
    int32_t r = dps_WriteMessage(&holder, &text);
    if (result != nullptr) *result = r;
    // The writer takes the record over whether it succeeds or fails and clears the holder's
    // pointer. A caller of write() must therefore neither free nor reuse the record it passed in.
    EXPECT_EQ(holder.record, nullptr);
    std::string out = text != nullptr ? std::string(text) : std::string();
    // A positive result is the text's length without its terminator; the negative ones (-1, -2,
    // -3) come with no text.
    if (r > 0) { EXPECT_EQ(size_t(r), out.size()); }
    // The text comes from the same tracked allocator as the records, so skipping this would upset
    // the live_blocks comparison at the end of each test.
    dps_FreeRecord(text);
    return out;
}

// Takes the first `open` and the first `close` anywhere in the text and returns what lies between
// them. The "<missing>" answer keeps an absent element apart from one that is present but empty,
// which the startJob test relies on.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    size_t a = text.find(open);
    size_t b = text.find(close);
    if (a == std::string::npos || b == std::string::npos || b < a) return "<missing>";
    return text.substr(a + open.size(), b - a - open.size());
}

TEST(DpsWriter, ConfigureCapabilityAndTheAnswersHaveTheirExactTexts) {
    pfw_alloc_default_init();
    const uint16_t before = live_blocks();
    auto* cfg = record<DpsConfigureRec>();
    std::strcpy(cfg->dpsVersions[0], "1.0");
    std::strcpy(cfg->dpsVersions[1], "1.1");
    std::strcpy(cfg->vendorName, "Qiru Corporation");
    std::strcpy(cfg->productName, "Qiru Digital Still Camera");
    std::string text = write(DPS_DIR_REQUEST, DPS_OP_CONFIGURE, cfg);
    // The two version slots are joined by a space in one element, and the serialNo left unset gets
    // no element at all.
    EXPECT_EQ(text, kHead + " <input>\n\t<configurePrintService>\n\t\t<dpsVersions>1.0 1.1</dpsVersions>\n"
                            "\t\t<vendorName>Qiru Corporation</vendorName>\n"
                            "\t\t<productName>Qiru Digital Still Camera</productName>\n"
                            "\t</configurePrintService>\n </input>\n</dps>\n");
    EXPECT_TRUE(well_formed(text));

    auto* bad = record<DpsConfigureRec>();
    std::strcpy(bad->dpsVersions[0], "1.0");
    // XML 1.0 has no way to carry the control character 0x01, not even as a reference, so the
    // whole message is refused with -2 rather than written without it.
    std::strcpy(bad->vendorName, "Qiru\x01");
    std::strcpy(bad->productName, "P");
    int32_t r = 0;
    EXPECT_EQ(write(DPS_DIR_REQUEST, DPS_OP_CONFIGURE, bad, &r), "");
    EXPECT_EQ(r, -2);

    auto* cap = record<DpsCapabilityReq>();
    cap->item = DPS_CAP_PAPER_TYPES;
    // Bit numbers are not the codes themselves. Bit 2 is written as 51010000 and bit 3 is read
    // from 51020000, but bit 15 goes out as 51140000, so the mapping has to be looked up and not
    // calculated.
    dps_SetBit(cap->paperSize.bits, 15);
    text = write(DPS_DIR_REQUEST, DPS_OP_GET_CAPABILITY, cap);
    EXPECT_NE(text.find("\t\t<capability>\n\t\t<paperTypes paperSize=\"51140000\"/>\n\t\t</capability>\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(well_formed(text));
    // The previous record went with the last write, hence a new one. Item 3 is refused with -2 and
    // yields no text.
    cap = record<DpsCapabilityReq>();
    cap->item = 3;
    EXPECT_EQ(write(DPS_DIR_REQUEST, DPS_OP_GET_CAPABILITY, cap, &r), "");
    EXPECT_EQ(r, -2);

    // An answer to an unknown operation needs no record: it consists of the result element alone,
    // with no operation element after it.
    text = write(DPS_DIR_RESPONSE, DPS_RSP_UNKNOWN, nullptr);
    EXPECT_EQ(between(text, " <output>\n", " </output>\n"), "\t\t<result>10030000</result>\n");
    EXPECT_TRUE(well_formed(text));

    auto* answer = record<DpsHostResultRec>();
    // The major number lands in the second pair of digits, so 2 becomes 10020000 with the minor
    // left at zero. The file ID is padded to eight upper-case hex digits, 0x1A2B giving 00001A2B.
    answer->major = 2;
    answer->fileID = 0x1A2B;
    text = write(DPS_DIR_RESPONSE, DPS_OP_GET_FILE_ID, answer);
    EXPECT_EQ(between(text, " <output>\n", " </output>\n"),
              "\t\t<result>10020000</result>\n\t<getFileID>\n\t\t<fileID>00001A2B</fileID>\n\t</getFileID>\n");
    EXPECT_TRUE(well_formed(text));
    for (uint32_t kind : {DPS_OP_NOTIFY_JOB_STATUS, DPS_OP_NOTIFY_DEVICE_STATUS}) {
        text = write(DPS_DIR_RESPONSE, kind, record<DpsHostResultRec>());
        EXPECT_TRUE(well_formed(text)) << text;
    }
    // These requests have no parameters, so a null record is accepted and the operation is written
    // as a single self-closed element.
    for (uint32_t kind : {DPS_OP_GET_JOB_STATUS, DPS_OP_GET_DEVICE_STATUS, DPS_OP_CONTINUE_JOB}) {
        text = write(DPS_DIR_REQUEST, kind, nullptr);
        EXPECT_NE(text.find(std::string("\t<") + dps_OperationName(kind) + "/>\n"), std::string::npos);
        EXPECT_TRUE(well_formed(text)) << text;
    }
    // A null record is not accepted for every request: abortJob without one gives -1. The next
    // check uses direction 3, which is neither request nor response, and the record passed along
    // is still taken over.
    EXPECT_EQ(write(DPS_DIR_REQUEST, DPS_OP_ABORT_JOB, nullptr, &r), "");
    EXPECT_EQ(r, -1);
    EXPECT_EQ(write(3, DPS_OP_CONFIGURE, record<DpsConfigureRec>(), &r), "");
    EXPECT_EQ(r, -1);
    // The abort texts are ready-made constants that never pass through dps_WriteMessage, so they
    // are checked for well-formedness here, and dps_IsFixedScript has to recognise them.
    for (const char* fixed : {agt_abortScript_default, agt_abortScript_immediately, agt_abortScript_afterCurrentPage}) {
        EXPECT_TRUE(well_formed(fixed));
        EXPECT_TRUE(dps_IsFixedScript(fixed));
    }
    EXPECT_EQ(live_blocks(), before);
}

// Builds a job whose entries hold just a file ID and a ten-character date. Such an entry takes 83
// bytes of text, so 500 of them need 41,500 bytes plus the surrounding elements. `count` must not
// exceed the entries in `info`.
DpsStartJobRec* job_of(uint32_t count) {
    DpsStartJobRec* job = dps_NewStartJob();
    job->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        DpsPrintInfo& p = job->info[i];
        // The flags decide which elements an entry gets; a field filled in without its flag is not
        // meant to be written.
        p.flags = DPS_PI_FILE_ID | DPS_PI_DATE;
        p.fileID = 0x01004000u + i;
        std::strcpy(p.date, "2026/12/16");
    }
    return job;
}

TEST(DpsWriter, AStartJobCarriesItsSettingsAndFitsFiveHundredImagesOrNothing) {
    const uint16_t before = live_blocks();
    DpsStartJobRec* job = job_of(1);
    job->quality = 2;
    // Bit 0 is cleared before bit 2 is set, so that the set names the one paper size expected
    // below, 51010000.
    dps_ClearBit(job->paperSize.bits, 0);
    dps_SetBit(job->paperSize.bits, 2);
    job->datePrint = 2;
    // Layout bits 2 and 4 are both set, yet with layoutKind 8 the expected text holds the single
    // code 57040000, so bit 2 must not appear in it.
    job->layoutKind = 8;
    dps_SetBit(job->layout.bits, 2);
    dps_SetBit(job->layout.bits, 4);
    job->info[0].flags |= DPS_PI_CROPPING_AREA | DPS_PI_COPIES | DPS_PI_FILE_NAME;
    job->info[0].croppingArea[0] = 0x0010;
    job->info[0].croppingArea[1] = 0x0020;
    job->info[0].croppingArea[2] = 0x0300;
    job->info[0].croppingArea[3] = 0x0200;
    // A count of 1000, like the file name with byte 0x85 below, leaves its element in place but
    // empty. The job still goes out, unlike the configure message, which a bad character stops
    // altogether.
    job->info[0].copies = 1000;
    std::strcpy(job->info[0].fileName, "IMG\x85.JPG");
    std::string text = write(DPS_DIR_REQUEST, DPS_OP_START_JOB, job);
    // The elements come in a fixed order that has nothing to do with the order in which the flags
    // were set. Each of the four cropping numbers is written as four hex digits.
    EXPECT_EQ(between(text, "\t<startJob>\n", "\t</startJob>\n"),
              "\t\t<jobConfig>\n\t\t<quality>50010000</quality>\n\t\t<paperSize>51010000</paperSize>\n"
              "\t\t<datePrint>54020000</datePrint>\n\t\t<layout>57040000</layout>\n\t\t</jobConfig>\n"
              "\t\t<printInfo>\n\t\t<fileID>01004000</fileID>\n\t\t<date>2026/12/16</date>\n"
              "\t\t<croppingArea>0010 0020 0300 0200</croppingArea>\n\t\t<fileName></fileName>\n"
              "\t\t<copies></copies>\n\t\t</printInfo>\n");
    EXPECT_TRUE(well_formed(text));

    // 500 entries fit; the same entries with a longer date each pass the capacity: -3, no text.
    int32_t r = 0;
    text = write(DPS_DIR_REQUEST, DPS_OP_START_JOB, job_of(500), &r);
    // An assertion and not an expectation, because the filling below computes its room from this
    // text's size.
    ASSERT_GT(r, 0);
    EXPECT_LT(text.size() + 1, 65536u);
    EXPECT_TRUE(well_formed(text));
    // Grown to exactly the capacity it still goes; one byte more and nothing is handed out.
    DpsStartJobRec* exact = job_of(500);
    // The bytes still free once the terminator is counted. The loop spends them by lengthening
    // entries until the text fills the capacity to the last byte.
    uint32_t left = 65536 - uint32_t(text.size()) - 1;
    const uint32_t tags = 24;  // "\t\t<fileName></fileName>\n" and "\t\t<filePath></filePath>\n"
    // An entry can take up to 24+24 bytes for a name, 24+29 for a path and 14 for the date, 115 in
    // all. Fewer than 24,035 bytes are free, so the 500 entries offer far more room than needed.
    for (uint32_t i = 0; i < 500 && left > 0; ++i) {
        DpsPrintInfo& p = exact->info[i];
        struct Field {
            uint8_t flag;
            char* text;
            uint32_t most;
        };
        for (Field f : {Field{DPS_PI_FILE_NAME, p.fileName, 24}, Field{DPS_PI_FILE_PATH, p.filePath, 29}}) {
            // The tags alone would overshoot, so the rest is left to the dates. With 20 bytes left
            // both elements are skipped, this entry's date takes 14 and the next one's takes 6.
            if (left < tags) continue;
            // With 30 bytes left, for example, the tags use 24 and the text gets 6 characters. At
            // exactly 24 the element is added empty.
            uint32_t n = left - tags < f.most ? left - tags : f.most;
            p.flags |= f.flag;
            // No terminator is written, so the fill depends on the rest of the field being zero in
            // a new job.
            std::memset(f.text, 'n', n);
            left -= tags + n;
        }
        uint32_t grow = left < 14 ? left : 14;  // the date from 10 to at most 24 characters
        // Starts on the terminator of the ten-character date, so the text simply grows longer;
        // again the byte after the fill must already be zero.
        std::memset(p.date + 10, 'd', grow);
        left -= grow;
    }
    ASSERT_EQ(left, 0u);
    auto* overflow = dps_NewStartJob();
    // The copy has to be made before the write below, which takes `exact` over.
    std::memcpy(overflow, exact, sizeof *overflow);
    text = write(DPS_DIR_REQUEST, DPS_OP_START_JOB, exact, &r);
    EXPECT_EQ(text.size() + 1, 65536u);
    EXPECT_TRUE(well_formed(text));
    // The filling ended long before the last entry, so its date still stops at index 10. Replacing
    // that terminator makes the text one byte longer and nothing else changes.
    overflow->info[499].date[10] = 'y';
    EXPECT_EQ(write(DPS_DIR_REQUEST, DPS_OP_START_JOB, overflow, &r), "");
    EXPECT_EQ(r, -3);
    // Far past it the entries stop at the first length check.
    DpsStartJobRec* full = job_of(500);
    // With name and path at full length each entry needs at least 83+48+53 = 184 bytes, so 500 of
    // them come to 92,000 or more, well beyond 65,536.
    for (DpsPrintInfo& p : full->info) {
        p.flags = 0xFF;
        std::memset(p.fileName, 'n', 24);
        std::memset(p.filePath, 'p', 29);
    }
    EXPECT_EQ(write(DPS_DIR_REQUEST, DPS_OP_START_JOB, full, &r), "");
    EXPECT_EQ(r, -3);
    EXPECT_EQ(live_blocks(), before);
}

// Names and paths holding markup characters still make well-formed documents, and the
// printer reads back the text the camera meant.
TEST(DpsWriter, MarkupCharactersInTextsGoAsReferences) {
    const uint16_t before = live_blocks();
    auto* cfg = record<DpsConfigureRec>();
    std::strcpy(cfg->dpsVersions[0], "1.0");
    std::strcpy(cfg->vendorName, "Qiru & <Sons>");
    std::strcpy(cfg->productName, "A<B");
    std::strcpy(cfg->serialNo, "1&2");
    std::string text = write(DPS_DIR_REQUEST, DPS_OP_CONFIGURE, cfg);
    // A raw & or < inside text would make xmllint reject the document, so both are replaced, and >
    // along with them.
    EXPECT_EQ(between(text, "<vendorName>", "</vendorName>"), "Qiru &amp; &lt;Sons&gt;");
    EXPECT_EQ(between(text, "<productName>", "</productName>"), "A&lt;B");
    EXPECT_EQ(between(text, "<serialNo>", "</serialNo>"), "1&amp;2");
    EXPECT_TRUE(well_formed(text)) << text;

    DpsStartJobRec* job = dps_NewStartJob();
    job->count = 1;
    DpsPrintInfo& p = job->info[0];
    p.flags = DPS_PI_FILE_ID | DPS_PI_FILE_NAME | DPS_PI_FILE_PATH | DPS_PI_DATE;
    p.fileID = 1;
    // References make the written text longer than the field: these 10 characters become 20. A
    // field's own limit therefore says little about the room its element takes in the message.
    std::strcpy(p.fileName, "R&D<1>.JPG");
    std::strcpy(p.filePath, "/A&B/C.JPG");
    std::strcpy(p.date, "<2026>");
    text = write(DPS_DIR_REQUEST, DPS_OP_START_JOB, job);
    EXPECT_EQ(between(text, "<fileName>", "</fileName>"), "R&amp;D&lt;1&gt;.JPG");
    EXPECT_EQ(between(text, "<filePath>", "</filePath>"), "/A&amp;B/C.JPG");
    EXPECT_EQ(between(text, "<date>", "</date>"), "&lt;2026&gt;");
    EXPECT_TRUE(well_formed(text)) << text;
    EXPECT_EQ(live_blocks(), before);
}

// ---- parser ------------------------------------------------------------------------------------------------------

// A tracked copy of the text, as the transport hands it to the parser.
char* tracked(const std::string& text) {
    // The copy comes from the tracked allocator and the tests never free it. The parser has to do
    // so on every path, or live_blocks would differ.
    auto* copy = static_cast<char*>(pfw_malloc(nullptr, uint32_t(text.size() + 1), __LINE__, "dps_xml_test"));
    // Copied by length and not as a C string, so a text with a NUL in the middle reaches the
    // parser whole.
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    return copy;
}

// The length passed leaves out the terminator. On success the caller owns out->record and must
// free it; on an error there is none to free.
int32_t parse(const std::string& text, DpsParsed* out) {
    return dps_ParseMessage(tracked(text), uint32_t(text.size()), out);
}

// The body decides the direction: an <input> is read as a request from the printer, an <output> as
// its response to one of the camera's.
std::string input(const std::string& body) { return kHead + "<input>" + body + "</input></dps>"; }
std::string output(const std::string& body) { return kHead + "<output>" + body + "</output></dps>"; }

// Left open on purpose. It lacks newJobOK and the end tag, so each case can supply them, spoil
// them or leave them out.
const std::string kDeviceStatus =
    "<notifyDeviceStatus><dpsPrintServiceStatus>70010000</dpsPrintServiceStatus>"
    "<jobEndReason>71000000</jobEndReason><errorStatus>72000000</errorStatus>"
    "<errorReason>73000000</errorReason><disconnectEnable>74010000</disconnectEnable>"
    "<capabilityChanged>75000000</capabilityChanged>";

TEST(DpsParser, WellFormedMessagesBecomeRecords) {
    pfw_alloc_default_init();
    const uint16_t before = live_blocks();
    DpsParsed out{};
    ASSERT_EQ(parse(input(kDeviceStatus + "<newJobOK>76010000</newJobOK></notifyDeviceStatus>"), &out), 0);
    EXPECT_EQ(out.direction, DPS_DIR_REQUEST);
    EXPECT_EQ(out.operation, DPS_OP_NOTIFY_DEVICE_STATUS);
    auto* status = static_cast<DpsDeviceStatusRec*>(out.record);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->dpsPrintServiceStatus, DPS_STATUS_IDLE);
    // The code 71000000 is stored as 1, not as 0, so the fields cannot be compared with the digits
    // of the text.
    EXPECT_EQ(status->jobEndReason, 1u);
    EXPECT_EQ(status->disconnectEnable, DPS_TRUE);
    EXPECT_EQ(status->newJobOK, DPS_TRUE);
    dps_FreeRecord(out.record);

    ASSERT_EQ(parse(output("<result>10000000</result>"), &out), 0);
    EXPECT_EQ(out.direction, DPS_DIR_RESPONSE);
    EXPECT_EQ(out.operation, DPS_OP_NONE);
    // The type behind out.record depends on direction and operation. A response with a result and
    // no operation gives a DpsResultRec, so check both values before casting.
    auto* result = static_cast<DpsResultRec*>(out.record);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->major, 0u);
    EXPECT_EQ(result->minor, 0u);
    dps_FreeRecord(out.record);

    const std::string cfg = "<result>10000000</result><configurePrintService>"
                            "<printServiceAvailable>30010000</printServiceAvailable>"
                            "<dpsVersions>1.0 1.1 2.0</dpsVersions><vendorName>Printer &amp; Co&#46;</vendorName>"
                            "<productName>&#x41;&#65;&copy;</productName><serialNo>S1</serialNo>"
                            "</configurePrintService>";
    ASSERT_EQ(parse(output(cfg), &out), 0);
    EXPECT_EQ(out.operation, DPS_OP_CONFIGURE);
    auto* conf = static_cast<DpsConfigureRsp*>(out.record);
    EXPECT_EQ(conf->printServiceAvailable, DPS_TRUE);
    EXPECT_STREQ(conf->dpsVersions[0], "1.0");
    EXPECT_STREQ(conf->dpsVersions[1], "1.1");
    EXPECT_STREQ(conf->vendorName, "Printer & Co.");
    // The hex and the decimal reference both give "A". &copy; is not an entity XML predefines, and
    // it stays in the text as it was sent.
    EXPECT_STREQ(conf->productName, "AA&copy;");
    dps_FreeRecord(out.record);

    const std::string caps = "<result>10000000</result><getCapability><capability>"
                             "<paperTypes paperSize='51020000'>52000000 52000001</paperTypes>"
                             "</capability></getCapability>";
    ASSERT_EQ(parse(output(caps), &out), 0);
    auto* cap = static_cast<DpsCapabilityRsp*>(out.record);
    EXPECT_EQ(cap->item, DPS_CAP_PAPER_TYPES);
    EXPECT_TRUE(dps_TestBit(cap->paperSize.bits, 3));
    // The attribute selects bit 3 and nothing else; a leftover bit 0 would mean the set still held
    // its default paper size.
    EXPECT_FALSE(dps_TestBit(cap->paperSize.bits, 0));
    EXPECT_TRUE(dps_TestBit(cap->values.paperTypes[0].bits, 1));
    EXPECT_TRUE(dps_TestBit(cap->values.paperTypes[0].bits, 2));
    dps_FreeRecord(out.record);

    // A second capability element starts from nothing: paper size bit 35 does not become layout 3.
    const std::string two = "<result>10000000</result><getCapability><capability>"
                            "<paperSizes>51300000</paperSizes><layouts paperSize='51000000'>57010000</layouts>"
                            "</capability></getCapability>";
    ASSERT_EQ(parse(output(two), &out), 0);
    cap = static_cast<DpsCapabilityRsp*>(out.record);
    EXPECT_EQ(cap->item, DPS_CAP_LAYOUTS);
    EXPECT_EQ(cap->values.layouts.flags, 8u);
    // Checks all 256 bits, so anything left over from the paperSizes element before it would show,
    // not just a wrong value in bit 1.
    for (uint32_t b = 0; b < 256; ++b) EXPECT_EQ(dps_TestBit(cap->values.layouts.set.bits, b), b == 1) << b;
    dps_FreeRecord(out.record);

    ASSERT_EQ(parse(input("<notifyJobStatus><prtPID>001</prtPID><progress>001/003</progress>"
                          "<imagesPrinted>000</imagesPrinted></notifyJobStatus>"),
                    &out),
              0);
    auto* job = static_cast<DpsJobStatusRec*>(out.record);
    EXPECT_EQ(job->prtPID, 1u);
    // An element that did not come is marked DPS_ABSENT, which differs from one sent as zero:
    // imagesPrinted "000" reads as 0.
    EXPECT_EQ(job->copyID, DPS_ABSENT);
    EXPECT_EQ(job->pagesTotal, 3);
    EXPECT_EQ(job->imagesPrinted, 0u);
    dps_FreeRecord(out.record);

    ASSERT_EQ(parse(output("<result>10010000</result><startJob/>"), &out), 0);
    EXPECT_EQ(out.operation, DPS_OP_START_JOB);
    EXPECT_EQ(static_cast<DpsResultRec*>(out.record)->major, 1u);
    dps_FreeRecord(out.record);

    // "</dps >" closes the root; a comment and CR LF line ends are skipped.
    ASSERT_EQ(parse(kHead + "<!-- a note -->\r\n<output>\r\n<result>10000000</result>\r\n</output>\r\n</dps >", &out),
              0);
    dps_FreeRecord(out.record);
    // The camera's own abort texts read back.
    ASSERT_EQ(parse(agt_abortScript_immediately, &out), DPS_PARSE_OPERATION);
    EXPECT_EQ(live_blocks(), before);
}

TEST(DpsParser, MalformedOrIncompleteMessagesGiveTheirErrorsAndFreeEverything) {
    const uint16_t before = live_blocks();
    struct Case {
        const char* name;
        std::string text;
        int32_t error;
    };
    const std::string big = kHead + "<output><result>10000000</result></output></dps>";
    std::string nested;
    // The 60 tags are never closed, so this case covers both depth and end tags that do not match;
    // with the result already read the message is still accepted.
    for (int i = 0; i < 60; ++i) nested += "<a>";
    // Cut texts are judged by what had arrived: a result alone is enough for an answer, while a
    // progress without imagesPrinted is incomplete. The reference &#x1000000000; is 2^36, whose
    // low 32 bits are zero, so it checks a number too wide for 32 bits. The NUL case passes its
    // length of 22, or the string would end at the NUL.
    const Case cases[] = {
        {"1,024 bytes", big + std::string(1024 - big.size(), ' '), DPS_PARSE_OK},
        {"1,025 bytes", big + std::string(1025 - big.size(), ' '), DPS_PARSE_SIZE},
        {"dps alone", "<dps></dps>", DPS_PARSE_NO_BODY},
        {"other root", "<html><output/></html>", DPS_PARSE_ROOT},
        {"unknown body", "<dps><body/></dps>", DPS_PARSE_NO_BODY},
        {"output without result", output("<getDeviceStatus/>"), DPS_PARSE_NO_RESULT},
        {"unquoted attribute", output("<result>10000000</result><getCapability><capability>"
                                      "<layouts paperSize=51020000/></capability></getCapability>"),
         DPS_PARSE_SYNTAX},
        {"no newJobOK", input(kDeviceStatus + "</notifyDeviceStatus>"), DPS_PARSE_MISSING},
        {"progress 0/0", input("<notifyJobStatus><progress>000/000</progress><imagesPrinted>000</imagesPrinted>"
                               "</notifyJobStatus>"),
         DPS_PARSE_MISSING},
        {"getFileID without path", input("<getFileID><basePathID>00000001</basePathID></getFileID>"),
         DPS_PARSE_MISSING},
        {"getFileID long path",
         input("<getFileID><basePathID>1</basePathID><filePath>" + std::string(30, 'a') + "</filePath></getFileID>"),
         DPS_PARSE_VALUE},
        {"bad newJobOK", input(kDeviceStatus + "<newJobOK>76090000</newJobOK></notifyDeviceStatus>"), DPS_PARSE_VALUE},
        {"bad result", output("<result>10090000</result><startJob/>"), DPS_PARSE_VALUE},
        {"unknown request", input("<getThumb/>"), DPS_PARSE_OPERATION},
        {"camera request from the printer", input("<startJob/>"), DPS_PARSE_OPERATION},
        {"empty input", input(""), DPS_PARSE_OPERATION},
        {"unknown response only result", output("<result>10000000</result><frobnicate/>"), DPS_PARSE_OK},
        {"bad list", output("<result>10000000</result><getCapability><capability><paperSizes> </paperSizes>"
                            "</capability></getCapability>"),
         DPS_PARSE_VALUE},
        {"vendor name too long", output("<result>10000000</result><configurePrintService><vendorName>" +
                                        std::string(65, 'v') + "</vendorName></configurePrintService>"),
         DPS_PARSE_VALUE},
        {"not xml", "just some bytes", DPS_PARSE_NO_BODY},
        {"empty", "", DPS_PARSE_SIZE},
        {"open tag", "<dps", DPS_PARSE_SYNTAX},
        {"open end tag", "<dps><input></inp", DPS_PARSE_SYNTAX},
        {"open comment", "<dps><!-- never closed", DPS_PARSE_SYNTAX},
        {"open declaration", "<!DOCTYPE dps", DPS_PARSE_SYNTAX},
        {"open attribute", "<dps a=\"b", DPS_PARSE_SYNTAX},
        {"bare lt", "<", DPS_PARSE_SYNTAX},
        {"empty end tag", "<dps></>", DPS_PARSE_SYNTAX},
        {"slash without gt", "<dps/ x>", DPS_PARSE_SYNTAX},
        {"half comment", "<!-x>", DPS_PARSE_SYNTAX},
        {"lt in name", "<dp<s>", DPS_PARSE_SYNTAX},
        {"cut after result", kHead + "<output><result>10000000</result>", DPS_PARSE_OK},
        {"cut inside request", kHead + "<input><notifyJobStatus><progress>001/002", DPS_PARSE_MISSING},
        {"deep nesting", output("<result>10010000</result><getJobStatus>" + nested + "</getJobStatus>"), DPS_PARSE_OK},
        {"huge reference", output("<result>&#x1000000000;10000000</result>"), DPS_PARSE_VALUE},
        {"attribute without value", kHead + "<output flag><result>10000000</result></output></dps>", DPS_PARSE_OK},
        {"nul inside", std::string("<dps><output>\0<result>", 22), DPS_PARSE_NO_RESULT},
    };
    for (const Case& c : cases) {
        // Filled with values the parser would not leave there, so a field it forgets to set is
        // noticed. The made-up pointer must never be freed, which is why a failed parse has to
        // null it.
        DpsParsed out{9, 9, reinterpret_cast<void*>(1)};
        int32_t error = parse(c.text, &out);
        EXPECT_EQ(error, c.error) << c.name;
        if (error == DPS_PARSE_OK) {
            EXPECT_NE(out.record, nullptr) << c.name;
            dps_FreeRecord(out.record);
        } else {
            EXPECT_EQ(out.record, nullptr) << c.name;
        }
        // Only these two errors must also reset direction and operation. After the others the
        // fields may tell how far the message was understood, and they are not checked.
        if (error == DPS_PARSE_SYNTAX || error == DPS_PARSE_SIZE) {
            EXPECT_EQ(out.direction, 0) << c.name;
            EXPECT_EQ(out.operation, 0) << c.name;
        }
        EXPECT_EQ(live_blocks(), before) << c.name;
    }
    // A missing text is 7; a parse is not refused as busy after any of the cases.
    DpsParsed out{};
    // A null text is refused even with a length of 10.
    EXPECT_EQ(dps_ParseMessage(nullptr, 10, &out), DPS_PARSE_SIZE);
    EXPECT_EQ(parse(output("<result>10000000</result>"), &out), 0);
    dps_FreeRecord(out.record);
    EXPECT_EQ(live_blocks(), before);
}

// Printer replies cut, spliced and overwritten at random: every one gets a parse result, a record
// only with result 0, and leaves no block behind (the sanitizers watch the reads and writes).
TEST(DpsParser, MutatedPrinterRepliesAreAnsweredWithoutCrashOrLeak) {
    pfw_alloc_default_init();
    const uint16_t before = live_blocks();
    const std::string seeds[] = {
        input(kDeviceStatus + "<newJobOK>76010000</newJobOK></notifyDeviceStatus>"),
        input("<notifyJobStatus><prtPID>001</prtPID><filePath>/DCIM/100QIRU/IMG_0001.JPG</filePath>"
              "<copyID>12</copyID><progress>001/003</progress><imagesPrinted>000</imagesPrinted></notifyJobStatus>"),
        input("<getFileID><basePathID>80000001</basePathID><filePath>DCIM/IMG_0001.JPG</filePath></getFileID>"),
        output("<result>10000000</result><configurePrintService><printServiceAvailable>30010000"
               "</printServiceAvailable><dpsVersions>1.0 1.1</dpsVersions><vendorName>P &amp; Co</vendorName>"
               "<vendorSpecificVersion>1.00</vendorSpecificVersion><productName>Q&#x41;</productName>"
               "<serialNo>S1</serialNo></configurePrintService>"),
        output("<result>10000000</result><getCapability><capability><paperSizes>51000000 51020000 510A0000"
               "</paperSizes><layouts paperSize=\"51020000\">57010000 57FE0000 57FF0000</layouts>"
               "<paperTypes paperSize='51020000'>52000000 52000021</paperTypes><fileTypes>53010000</fileTypes>"
               "<qualities>50000000 50030000</qualities><fixedSizes>58010000 58FF0000</fixedSizes>"
               "</capability></getCapability>"),
        output("<result>10000000</result><getDeviceStatus>" + kDeviceStatus.substr(std::strlen("<notifyDeviceStatus>")) +
               "<errorReason>73030900</errorReason><newJobOK>76000000</newJobOK></getDeviceStatus>"),
        output("<result>10010000</result><getJobStatus><progress>002/010</progress><imagesPrinted>001"
               "</imagesPrinted></getJobStatus>"),
        output("<result>10000000</result><startJob/>"),
    };
    // The last entry is only a placeholder: when its index is drawn, the 70-character text goes in
    // instead. That is longer than the 65 characters already refused for a vendor name.
    const char* const fragments[] = {"<", ">", "/", "\"", "'", "=", "&", "&#x", "&#", ";", "<!--", "-->", "<?", "?>",
                                  "</dps>", "<dps>", "<output>", "<input>", "<result>", "</result>", " ", "\r\n",
                                  "51", "57FB0000", "&#x4142434445;", "<a b='c'>", "(long)"};
    const std::string longFragment(70, 'z');
    // A fixed start value repeats the same sequence on each run of a build, so a failure can be
    // reproduced. It must not be zero, because the xor and shift steps would then give zero for
    // ever.
    uint32_t state = 0x2545F491u;
    auto next = [&state](uint32_t bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % bound;
    };
    // Indexed by the parse result. The range assertions run before the increment, so
    // DPS_PARSE_MISSING must stay below 11.
    uint32_t results[11] = {};
    for (int round = 0; round < 20000; ++round) {
        std::string text = seeds[next(sizeof seeds / sizeof seeds[0])];
        // One to four edits, stopping early once the text is empty, because next(0) would divide
        // by zero.
        for (uint32_t edits = 1 + next(4); edits > 0 && !text.empty(); --edits) {
            const uint32_t at = next(uint32_t(text.size()));
            switch (next(5)) {
            case 0: text.resize(at); break;
            case 1: text[at] = char(next(256)); break;
            case 2: text.erase(at, 1 + next(8)); break;
            case 3: {
                const uint32_t k = next(sizeof fragments / sizeof fragments[0]);
                text.insert(at, k + 1 == sizeof fragments / sizeof fragments[0] ? longFragment : std::string(fragments[k]));
                break;
            }
            // Inserts a piece of the text into itself, which yields doubled or wrongly nested
            // elements. substr returns a copy, so the insertion does not read from the string it
            // is changing.
            default: text.insert(at, text.substr(next(uint32_t(text.size())), 1 + next(40))); break;
            }
        }
        // Growth is cut back to the limit, so rounds are not wasted on messages refused for their
        // size alone.
        if (text.size() > DPS_MAX_MESSAGE) text.resize(DPS_MAX_MESSAGE);
        DpsParsed out{9, 9, reinterpret_cast<void*>(1)};
        // An empty text would merely give the size error already covered, so a single space is
        // parsed in its place.
        const int32_t error = text.empty() ? parse(" ", &out) : parse(text, &out);
        ASSERT_GE(error, DPS_PARSE_OK) << text;
        ASSERT_LE(error, DPS_PARSE_MISSING) << text;
        ++results[error];
        if (error == DPS_PARSE_OK) {
            ASSERT_NE(out.record, nullptr) << text;
            dps_FreeRecord(out.record);
        } else {
            ASSERT_EQ(out.record, nullptr) << text;
        }
        // Compared in each round and not once at the end, so that a leak is reported with the text
        // that caused it.
        ASSERT_EQ(live_blocks(), before) << text;
    }
    // The mutations reach the value rules and the element machine, not the scanner alone.
    EXPECT_GT(results[DPS_PARSE_OK], 0u);
    EXPECT_GT(results[DPS_PARSE_VALUE], 0u);
    EXPECT_GT(results[DPS_PARSE_SYNTAX], 0u);
    // Even without a place for the answer the parser must not report itself busy, and the text
    // copy still has to be freed, as the next check shows.
    EXPECT_NE(parse(output("<result>10000000</result>"), nullptr), DPS_PARSE_BUSY);
    EXPECT_EQ(live_blocks(), before);
}

TEST(DpsParser, TheScannerReportsTagsAttributesAndTexts) {
    std::string seen;
    struct Sink {
        std::string* seen;
    } sink{&seen};
    // Lambdas without captures turn into plain function pointers, so the string they append to
    // travels through the context pointer. Returning 0 lets the scan go on.
    DpsXmlCallbacks cb{
        [](void* c, const char* name) { *static_cast<Sink*>(c)->seen += std::string("S:") + name + ";"; return 0; },
        [](void* c, const char* name) { *static_cast<Sink*>(c)->seen += std::string("E:") + name + ";"; return 0; },
        [](void* c, const char* name, const char* value) {
            *static_cast<Sink*>(c)->seen += std::string("A:") + name + "=" + (value ? value : "(null)") + ";";
            return 0;
        },
        [](void* c, char* text) { *static_cast<Sink*>(c)->seen += std::string("T:") + text + ";"; return 0; },
        &sink};
    char text[] = "<?xml version=\"1.0\"?>\n<a x = 'y' z><b/> t\t<c k=\"v\"/></a >tail";
    EXPECT_EQ(dps_XmlScan(text, cb), 0);
    // The declaration arrives as an element named "?xml", a self-closed tag gives both start and
    // end, and an attribute without a value gets null. Text is passed with its blanks untouched,
    // but the line break after the declaration and the "tail" after the last tag are not reported.
    EXPECT_EQ(seen, "S:?xml;A:version=1.0;E:?xml;S:a;A:x=y;A:z=(null);S:b;E:b;T: t\t;S:c;A:k=v;E:c;E:a;");
    char stops[] = "<a><b>";
    // A callback that returns anything but zero ends the scan, here at the first tag, and the scan
    // then returns -1.
    cb.start = [](void*, const char*) { return 1; };
    EXPECT_EQ(dps_XmlScan(stops, cb), -1);
    // Normalised in place. Runs of blanks shrink to one space, &#x4142; gives its low byte first
    // ("BA"), &#0; adds nothing, &amp without its semicolon stays as it is, and &nbsp; becomes a
    // space.
    char norm[] = " \t a \r\n b&lt;&#x4142;&#0;&amp&nbsp;";
    dps_XmlNormalise(norm);
    EXPECT_STREQ(norm, " a b<BA&amp ");
}

}  // namespace dps_xml_test
