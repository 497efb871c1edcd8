// DPS_writer: one request of the camera, or its answer to a printer request, as the XML text of
// the DPS request or response file.
#include <cstdio>
#include <cstring>

#include "connect/dps/dps_xml.h"
#include "connect/ptp/pfw_alloc.h"

#define DPS_NAMESPACE "http://www.cipa.jp/dps/schema/"

namespace dps_writer_file {

const char* const actstrtbl[] = {
    "configurePrintService", "getCapability", "getJobStatus", "getDeviceStatus", "startJob",
    "abortJob", "continueJob", "notifyJobStatus", "notifyDeviceStatus", "getFileID",
    "getFileInfo", "getFile", "getPartialFile", "getFileList", "getThumb", "unknow",
};
const char* const paratbl[] = {
    "result", "printServiceAvailable", "dpsVersions", "vendorName", "vendorSpecificVersion", "productName",
    "serialNo", "capability", "qualities", "paperSizes", "paperTypes", "fileTypes", "datePrints",
    "fileNamePrints", "imageOptimizes", "layouts", "fixedSizes", "croppings", "progress", "prtPID",
    "filePath", "copyID", "imagesPrinted", "dpsPrintServiceStatus", "jobEndReason", "errorStatus",
    "errorReason", "disconnectEnable", "capabilityChanged", "newJobOK", "basePathID", "fileID",
};
const char* const writerstr[] = {
    "jobConfig", "quality", "paperSize", "paperType", "fileType", "datePrint", "fileNamePrint",
    "imageOptimize", "layout", "fixedSize", "cropping", "printInfo", "croppingArea", "fileID",
    "fileName", "date", "copies", "prtPID", "filePath", "copyID", "abortStyle",
};

enum Param : uint32_t {
    P_RESULT = 0, P_DPS_VERSIONS = 2, P_VENDOR_NAME = 3, P_VENDOR_VERSION = 4, P_PRODUCT_NAME = 5, P_SERIAL_NO = 6,
    P_CAPABILITY = 7, P_FILE_ID = 31,
};
enum Job : uint32_t {
    J_CONFIG = 0, J_QUALITY, J_PAPER_SIZE, J_PAPER_TYPE, J_FILE_TYPE, J_DATE_PRINT, J_FILE_NAME_PRINT,
    J_IMAGE_OPTIMIZE, J_LAYOUT, J_FIXED_SIZE, J_CROPPING, J_PRINT_INFO, J_CROPPING_AREA, J_FILE_ID, J_FILE_NAME,
    J_DATE, J_COPIES, J_PRT_PID, J_FILE_PATH, J_COPY_ID,
};

constexpr const char kBegin[] = "<?xml version=\"1.0\"?>\n<dps xmlns=\"" DPS_NAMESPACE "\">\n";
constexpr uint32_t kStartJobCapacity = 65536;

// The text being built: pieces that do not fit are skipped but still counted.
struct DpsXmlBuf {
    char* begin;
    char* end;
    char* limit;
    uint32_t total;

    void put(const char* s, uint32_t n) {
        total += n;
        if (begin == nullptr || end + n > limit) return;
        std::memcpy(end, s, n);
        end += n;
    }
    void put(const char* s) { put(s, uint32_t(std::strlen(s))); }
    // A text value: the three characters that would end or open markup go as references, so a
    // name or path holding them still makes a well-formed document.
    void put_text(const char* s) {
        for (const char* run = s;; ++s) {
            const char* reference = *s == '&' ? "&amp;" : *s == '<' ? "&lt;" : *s == '>' ? "&gt;" : nullptr;
            if (reference == nullptr && *s != 0) continue;
            put(run, uint32_t(s - run));
            if (*s == 0) return;
            put(reference);
            run = s + 1;
        }
    }
    bool over(uint32_t capacity) const { return total + 1 > capacity; }
};

// One tag: `before`, the name, `after` ("\t<" "configurePrintService" ">\n").
void tag(DpsXmlBuf& b, const char* before, const char* name, const char* after) {
    b.put(before);
    b.put(name);
    b.put(after);
}
void operation_open(DpsXmlBuf& b, uint32_t op) { tag(b, "\t<", dps_OperationName(op), ">\n"); }
void operation_close(DpsXmlBuf& b, uint32_t op) { tag(b, "\t</", dps_OperationName(op), ">\n"); }
void operation_empty(DpsXmlBuf& b, uint32_t op) { tag(b, "\t<", dps_OperationName(op), "/>\n"); }
void param_open(DpsXmlBuf& b, uint32_t p) { tag(b, "\t\t<", dps_ParameterName(p), ">"); }
void param_close(DpsXmlBuf& b, uint32_t p) { tag(b, "</", dps_ParameterName(p), ">\n"); }
void param(DpsXmlBuf& b, uint32_t p, const char* value) {
    param_open(b, p);
    b.put_text(value);
    param_close(b, p);
}
void job_open(DpsXmlBuf& b, uint32_t j) { tag(b, "\t\t<", dps_JobElementName(j), ">"); }
void job_close(DpsXmlBuf& b, uint32_t j) { tag(b, "</", dps_JobElementName(j), ">\n"); }
void job(DpsXmlBuf& b, uint32_t j, const char* value) {
    job_open(b, j);
    b.put_text(value);
    job_close(b, j);
}

void result_param(DpsXmlBuf& b, uint32_t major, uint32_t minor) {
    char code[DPS_CODE_TEXT];
    dps_EncodeResult(major, minor, code);
    param(b, P_RESULT, code);
}

bool printable_ascii(const char* s) {
    for (; *s != 0; ++s) {
        if (uint8_t(*s) < 0x20 || uint8_t(*s) > 0x7E) return false;
    }
    return true;
}
// fileName and date: no control characters and none of 0x7F..0x9F.
bool printable_text(const char* s) {
    for (; *s != 0; ++s) {
        uint8_t c = uint8_t(*s);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    }
    return true;
}
// A text field of a record: at most its size, NUL or not.
template <size_t N>
const char* field(const char (&text)[N], char (&copy)[N + 1]) {
    std::memcpy(copy, text, N);
    copy[N] = 0;
    return copy;
}

int32_t configure(DpsXmlBuf& b, const DpsConfigureRec& r) {
    char v0[10], v1[10], vendor[66], version[10], product[66], serial[66];
    field(r.dpsVersions[0], v0);
    field(r.dpsVersions[1], v1);
    field(r.vendorName, vendor);
    field(r.vendorSpecificVersion, version);
    field(r.productName, product);
    field(r.serialNo, serial);
    if (!printable_ascii(vendor) || !printable_ascii(product) || !printable_ascii(serial)) return -2;
    operation_open(b, DPS_OP_CONFIGURE);
    param_open(b, P_DPS_VERSIONS);
    b.put_text(v0);
    b.put(" ");
    b.put_text(v1);
    param_close(b, P_DPS_VERSIONS);
    param(b, P_VENDOR_NAME, vendor);
    if (version[0] != 0) param(b, P_VENDOR_VERSION, version);
    param(b, P_PRODUCT_NAME, product);
    if (serial[0] != 0) param(b, P_SERIAL_NO, serial);
    operation_close(b, DPS_OP_CONFIGURE);
    return 0;
}

int32_t capability(DpsXmlBuf& b, const DpsCapabilityReq& r) {
    char paper[DPS_PAPER_TEXT];
    const char* line = nullptr;
    const char* attributed = nullptr;
    switch (r.item) {
    case DPS_CAP_QUALITIES: line = "\t\t<qualities/>\n"; break;
    case DPS_CAP_PAPER_SIZES: line = "\t\t<paperSizes/>\n"; break;
    case DPS_CAP_PAPER_TYPES: attributed = "\t\t<paperTypes paperSize=\""; break;
    case DPS_CAP_FILE_TYPES: line = "\t\t<fileTypes/>\n"; break;
    case DPS_CAP_DATE_PRINTS: line = "\t\t<datePrints/>\n"; break;
    case DPS_CAP_FILE_NAME_PRINTS: line = "\t\t<fileNamePrints/>\n"; break;
    case DPS_CAP_IMAGE_OPTIMIZES: line = "\t\t<imageOptimizes/>\n"; break;
    case DPS_CAP_LAYOUTS: attributed = "\t\t<layouts paperSize=\""; break;
    case DPS_CAP_FIXED_SIZES: line = "\t\t<fixedSizes/>\n"; break;
    case DPS_CAP_CROPPINGS: line = "\t\t<croppings/>\n"; break;
    default: return -2;
    }
    operation_open(b, DPS_OP_GET_CAPABILITY);
    tag(b, "\t\t<", dps_ParameterName(P_CAPABILITY), ">\n");
    if (line != nullptr) {
        b.put(line);
    } else {
        dps_EncodePaperSize(r.paperSize, paper);
        b.put(attributed);
        b.put(paper);
        b.put("\"/>\n");
    }
    tag(b, "\t\t</", dps_ParameterName(P_CAPABILITY), ">\n");
    operation_close(b, DPS_OP_GET_CAPABILITY);
    return 0;
}

void three_digits(DpsXmlBuf& b, uint32_t j, uint16_t value) {
    char digits[4] = {};
    if (value < 1000) std::snprintf(digits, sizeof digits, "%03u", unsigned(value));
    job(b, j, digits);
}

int32_t start_job(DpsXmlBuf& b, const DpsStartJobRec& r) {
    char code[DPS_PAPER_TEXT];
    operation_open(b, DPS_OP_START_JOB);
    job_open(b, J_CONFIG);
    b.put("\n");
    if (r.quality != 0) {
        dps_EncodeQuality(r.quality, code);
        job(b, J_QUALITY, code);
    }
    if (!dps_TestBit(r.paperSize.bits, 0)) {
        dps_EncodePaperSize(r.paperSize, code);
        job(b, J_PAPER_SIZE, code);
    }
    bool anyType = false;
    for (const DpsPaperTypeSlot& slot : r.paperType) anyType = anyType || !dps_TestBit(slot.bits, 0);
    if (anyType) {
        dps_EncodePaperType(r.paperType, code);
        job(b, J_PAPER_TYPE, code);
    }
    if (r.fileType != 0) {
        dps_EncodeFileType(r.fileType, code);
        job(b, J_FILE_TYPE, code);
    }
    struct Choice {
        uint32_t value;
        uint32_t element;
        const char* prefix;
    };
    const Choice choices[] = {{r.fileNamePrint, J_FILE_NAME_PRINT, "55"},
                              {r.imageOptimize, J_IMAGE_OPTIMIZE, "56"}};
    for (const Choice& c : choices) {
        if (c.value == 0) continue;
        dps_EncodeChoice(c.prefix, c.value, code);
        job(b, c.element, code);
    }
    if (r.fixedSize != 0) {
        dps_EncodeFixedSize(code);
        job(b, J_FIXED_SIZE, code);
    }
    const Choice later[] = {{r.cropping, J_CROPPING, "59"}, {r.datePrint, J_DATE_PRINT, "54"}};
    for (const Choice& c : later) {
        if (c.value == 0) continue;
        dps_EncodeChoice(c.prefix, c.value, code);
        job(b, c.element, code);
    }
    if (r.layoutKind != 0) {
        dps_EncodeLayout(r.layoutKind, r.layout, code);
        job(b, J_LAYOUT, code);
    }
    b.put("\t\t");
    job_close(b, J_CONFIG);

    const uint32_t count = r.count > DPS_MAX_PRINT_INFOS ? DPS_MAX_PRINT_INFOS : r.count;
    for (uint32_t i = 0; i < count; ++i) {
        const DpsPrintInfo& p = r.info[i];
        if (b.over(kStartJobCapacity)) return -3;
        job_open(b, J_PRINT_INFO);
        b.put("\n");
        char text[31];
        if ((p.flags & DPS_PI_FILE_ID) != 0) {
            std::snprintf(code, sizeof code, "%08X", unsigned(p.fileID));
            job(b, J_FILE_ID, code);
        }
        if ((p.flags & DPS_PI_DATE) != 0) {
            char date[26];
            field(p.date, date);
            job(b, J_DATE, printable_text(date) ? date : "");
        }
        if (b.over(kStartJobCapacity)) return -3;
        if ((p.flags & DPS_PI_CROPPING_AREA) != 0) {
            std::snprintf(text, sizeof text, "%04X %04X %04X %04X", unsigned(p.croppingArea[0]),
                          unsigned(p.croppingArea[1]), unsigned(p.croppingArea[2]), unsigned(p.croppingArea[3]));
            job(b, J_CROPPING_AREA, text);
        }
        if ((p.flags & DPS_PI_FILE_NAME) != 0) {
            char name[26];
            field(p.fileName, name);
            job(b, J_FILE_NAME, printable_text(name) ? name : "");
        }
        if (b.over(kStartJobCapacity)) return -3;
        if ((p.flags & DPS_PI_COPIES) != 0) three_digits(b, J_COPIES, p.copies);
        if ((p.flags & DPS_PI_PRT_PID) != 0) three_digits(b, J_PRT_PID, p.prtPID);
        if ((p.flags & DPS_PI_FILE_PATH) != 0) {
            char path[31];
            job(b, J_FILE_PATH, field(p.filePath, path));
        }
        if (b.over(kStartJobCapacity)) return -3;
        if ((p.flags & DPS_PI_COPY_ID) != 0) three_digits(b, J_COPY_ID, p.copyID);
        b.put("\t\t");
        job_close(b, J_PRINT_INFO);
    }
    operation_close(b, DPS_OP_START_JOB);
    return 0;
}

uint32_t capacity_of(uint32_t direction, uint32_t kind) {
    if (direction == DPS_DIR_REQUEST) {
        switch (kind) {
        case DPS_OP_CONFIGURE: return 593;
        case DPS_OP_GET_CAPABILITY: return 215;
        case DPS_OP_GET_JOB_STATUS: return 134;
        case DPS_OP_GET_DEVICE_STATUS: return 137;
        case DPS_OP_START_JOB: return kStartJobCapacity;
        case DPS_OP_CONTINUE_JOB: return 133;
        default: return 0;
        }
    }
    if (direction == DPS_DIR_RESPONSE) {
        switch (kind) {
        case DPS_OP_NOTIFY_JOB_STATUS: return 167;
        case DPS_OP_NOTIFY_DEVICE_STATUS: return 170;
        case DPS_OP_GET_FILE_ID: return 207;
        case DPS_RSP_UNKNOWN: return 158;
        default: return 0;
        }
    }
    return 0;
}

// The pieces between the open and the close; a record the kind needs and lacks is -2.
int32_t body(DpsXmlBuf& b, uint32_t direction, uint32_t kind, const void* record) {
    if (direction == DPS_DIR_REQUEST) {
        switch (kind) {
        case DPS_OP_CONFIGURE:
            return record == nullptr ? -2 : configure(b, *static_cast<const DpsConfigureRec*>(record));
        case DPS_OP_GET_CAPABILITY:
            return record == nullptr ? -2 : capability(b, *static_cast<const DpsCapabilityReq*>(record));
        case DPS_OP_START_JOB:
            return record == nullptr ? -2 : start_job(b, *static_cast<const DpsStartJobRec*>(record));
        default:
            operation_empty(b, kind);
            return 0;
        }
    }
    if (kind == DPS_RSP_UNKNOWN) {
        param(b, P_RESULT, "10030000");
        return 0;
    }
    if (record == nullptr) return -2;
    const auto& r = *static_cast<const DpsHostResultRec*>(record);
    result_param(b, r.major, r.minor);
    if (kind != DPS_OP_GET_FILE_ID) {
        operation_empty(b, kind);
        return 0;
    }
    char id[9];
    std::snprintf(id, sizeof id, "%08X", unsigned(r.fileID));
    operation_open(b, kind);
    b.put("\t\t<fileID>");
    b.put(id);
    b.put("</fileID>\n");
    operation_close(b, kind);
    return 0;
}

int32_t build(uint32_t direction, uint32_t kind, const void* record, char** text) {
    const uint32_t capacity = capacity_of(direction, kind);
    if (capacity == 0) return -1;
    auto* memory = static_cast<char*>(pfw_malloc(nullptr, capacity, __LINE__, "DPS_writer"));
    if (memory == nullptr) return 0;
    DpsXmlBuf b{memory, memory, memory + capacity - 1, 0};
    b.put(kBegin);
    b.put(direction == DPS_DIR_REQUEST ? " <input>\n" : " <output>\n");
    int32_t r = body(b, direction, kind, record);
    if (r == 0) {
        b.put(direction == DPS_DIR_REQUEST ? " </input>\n" : " </output>\n");
        b.put("</dps>\n");
        if (b.over(capacity)) r = -3;
    }
    if (r != 0) {
        pfw_free(nullptr, memory);
        return r;
    }
    *b.end = 0;
    *text = memory;
    return int32_t(b.end - memory);
}

}  // namespace dps_writer_file

using namespace dps_writer_file;

const char agt_abortScript_default[] = "<?xml version=\"1.0\"?>\r\n<dps xmlns=\"" DPS_NAMESPACE
                                       "\">\r\n<input>\r\n  <abortJob/>\r\n</input>\r\n</dps>";
const char agt_abortScript_immediately[] =
    "<?xml version=\"1.0\"?>\r\n<dps xmlns=\"" DPS_NAMESPACE
    "\">\r\n<input>\r\n  <abortJob>\r\n    <abortStyle>90000000</abortStyle>\r\n  </abortJob>\r\n</input>\r\n</dps>";
const char agt_abortScript_afterCurrentPage[] =
    "<?xml version=\"1.0\"?>\r\n<dps xmlns=\"" DPS_NAMESPACE
    "\">\r\n<input>\r\n  <abortJob>\r\n    <abortStyle>90010000</abortStyle>\r\n  </abortJob>\r\n</input>\r\n</dps>";

bool dps_IsFixedScript(const char* text) {
    return text == agt_abortScript_default || text == agt_abortScript_immediately ||
           text == agt_abortScript_afterCurrentPage;
}

const char* dps_OperationName(uint32_t index) { return actstrtbl[index >= 1 && index <= 15 ? index - 1 : 15]; }
const char* dps_ParameterName(uint32_t index) { return index < 32 ? paratbl[index] : ""; }
const char* dps_JobElementName(uint32_t index) { return index < 21 ? writerstr[index] : ""; }

int32_t dps_WriteMessage(DpsMessageHolder* holder, char** text) {
    if (text != nullptr) *text = nullptr;
    if (holder == nullptr || text == nullptr) return 0;
    int32_t r = build(holder->direction, holder->kind, holder->record, text);
    dps_FreeRecord(holder->record);
    holder->record = nullptr;
    if (r <= 0 && *text != nullptr) {
        dps_FreeRecord(*text);
        *text = nullptr;
    }
    return r;
}
