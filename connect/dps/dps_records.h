// Direct print: the records the print stack passes between its layers, and the mapping between
// record values and the 8-character value codes of the printer's texts. Every record is allocated
// zero-filled through the PTP support framework's tracked allocator (dps_NewRecord) and freed by
// whoever the layer that hands it on names (dps_FreeRecord).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- sets ---------------------------------------------------------------------------------------------

// Paper sizes: bit n is byte n/8, bit n%8; bit 0 means "none", bits 1..66 the sizes.
struct DpsPaperSet {
    uint8_t bits[9];
};
// One paper-type slot: bit 0 set = not chosen, bits 1..34 the sub-types.
struct DpsPaperTypeSlot {
    uint8_t bits[5];
};
// Numbered layouts, bits 1..250.
struct DpsLayoutSet {
    uint8_t bits[32];
};

template <size_t N>
inline bool dps_TestBit(const uint8_t (&bits)[N], uint32_t n) {
    return n / 8 < N && (bits[n / 8] >> (n % 8) & 1) != 0;
}
template <size_t N>
inline void dps_SetBit(uint8_t (&bits)[N], uint32_t n) {
    if (n / 8 < N) bits[n / 8] = uint8_t(bits[n / 8] | 1u << (n % 8));
}
template <size_t N>
inline void dps_ClearBit(uint8_t (&bits)[N], uint32_t n) {
    if (n / 8 < N) bits[n / 8] = uint8_t(bits[n / 8] & ~(1u << (n % 8)));
}

// ---- host-side records (written by the camera) -------------------------------------------------------

struct DpsConfigureRec {
    char dpsVersions[2][9];
    char vendorName[65];
    char vendorSpecificVersion[9];
    char productName[65];
    char serialNo[65];
};

// Capability item codes.
constexpr uint32_t DPS_CAP_QUALITIES = 1, DPS_CAP_PAPER_SIZES = 2, DPS_CAP_PAPER_TYPES = 4, DPS_CAP_FILE_TYPES = 8,
                   DPS_CAP_DATE_PRINTS = 16, DPS_CAP_FILE_NAME_PRINTS = 32, DPS_CAP_IMAGE_OPTIMIZES = 64,
                   DPS_CAP_LAYOUTS = 128, DPS_CAP_FIXED_SIZES = 256, DPS_CAP_CROPPINGS = 512;

struct DpsCapabilityReq {
    uint32_t item;
    DpsPaperSet paperSize;  // items 4 and 128
};

struct DpsDeviceStatusRec;
struct DpsJobStatusRec;
struct DpsConfigureRsp;
struct DpsCapabilitySummary;

// What print control hands the client when the service starts. The callbacks run on the client's
// worker; the first-status notification is left empty by the camera.
using DpsSettingsTakenFn = void (*)(void* argument);
using DpsServiceReadyFn = int32_t (*)(const DpsCapabilitySummary* summary);
using DpsDisconnectEnableFn = void (*)(uint32_t newJobOK);
using DpsErrorFn = void (*)(uint32_t code);
using DpsDeviceStatusFn = void (*)(const DpsDeviceStatusRec* status);
using DpsJobStatusFn = void (*)(const DpsJobStatusRec* status);
using DpsFirstStatusFn = void (*)(const DpsConfigureRsp* response);

struct DpsStartRec {
    DpsConfigureRec configure;
    uint32_t capabilityWishes;  // capability item codes to query
    DpsPaperSet wishedPaperSizes;
    DpsServiceReadyFn serviceReady;
    DpsDisconnectEnableFn disconnectEnable;
    DpsErrorFn error;
    DpsDeviceStatusFn deviceStatus;
    DpsJobStatusFn jobStatus;
    DpsFirstStatusFn firstStatus;
};

// Print-info flags: which elements are sent.
enum : uint8_t {
    DPS_PI_CROPPING_AREA = 0x01, DPS_PI_FILE_ID = 0x02, DPS_PI_FILE_NAME = 0x04, DPS_PI_DATE = 0x08,
    DPS_PI_COPIES = 0x10, DPS_PI_PRT_PID = 0x20, DPS_PI_FILE_PATH = 0x40, DPS_PI_COPY_ID = 0x80,
};

struct DpsPrintInfo {
    uint8_t flags;
    uint16_t croppingArea[4];  // x, y, width, height
    uint32_t fileID;
    char fileName[25];
    char date[25];
    uint16_t copies;
    uint16_t prtPID;
    char filePath[30];
    uint16_t copyID;
};

constexpr uint32_t DPS_MAX_PRINT_INFOS = 500;

struct DpsStartJobRec {
    uint32_t state;  // 1 created, 2 filled by print control
    uint32_t quality;
    DpsPaperTypeSlot paperType[4];
    DpsPaperSet paperSize;
    uint32_t fileType;
    uint32_t datePrint;  // 0 not sent, 1 default, 2 on, 4 off
    uint32_t fileNamePrint;
    uint32_t imageOptimize;
    uint32_t layoutKind;  // 0 not sent, 1 default, 2 index, 4 borderless, 8 numbered
    DpsLayoutSet layout;
    uint32_t fixedSize;
    uint32_t cropping;
    uint32_t count;
    DpsPrintInfo info[DPS_MAX_PRINT_INFOS];
};

// The camera's answer to a printer request.
struct DpsHostResultRec {
    uint32_t major;
    uint32_t minor;
    uint32_t fileID;  // the getFileID answer
};

// ---- printer-side records (filled by the parser) ------------------------------------------------------

constexpr uint32_t DPS_INVALID = 255;
constexpr uint32_t DPS_ABSENT = 0xFFFFFFFF;

struct DpsResultRec {
    uint32_t major;
    uint32_t minor;
};

struct DpsConfigureRsp {
    DpsResultRec result;
    uint32_t printServiceAvailable;  // 1 false, 2 true, 0 invalid
    char dpsVersions[2][9];
    char vendorName[65];
    char vendorSpecificVersion[9];
    char productName[65];
    char serialNo[65];
};

struct DpsCapabilityRsp {
    DpsResultRec result;
    uint32_t item;
    union {
        uint32_t set;  // qualities, file types, date prints ..., fixed sizes
        DpsPaperSet paperSizes;
        DpsPaperTypeSlot paperTypes[4];
        struct {
            uint32_t flags;  // 1 default, 2 index, 4 borderless, 8 numbered
            DpsLayoutSet set;
        } layouts;
    } values;
    DpsPaperSet paperSize;  // the "paperSize" attribute; bit 0 until one is read
};

struct DpsJobStatusRec {
    uint32_t prtPID;  // DPS_ABSENT if absent
    char filePath[30];
    uint32_t copyID;
    uint16_t pagesDone;
    uint16_t pagesTotal;
    uint32_t imagesPrinted;
};
struct DpsJobStatusRsp {
    DpsResultRec result;
    DpsJobStatusRec status;
};

// dpsPrintServiceStatus values.
constexpr uint32_t DPS_STATUS_PRINTING = 1, DPS_STATUS_IDLE = 2, DPS_STATUS_PAUSED = 3;
// The three-valued booleans.
constexpr uint32_t DPS_FALSE = 1, DPS_TRUE = 2;

struct DpsDeviceStatusRec {
    uint32_t dpsPrintServiceStatus;
    uint32_t jobEndReason;
    uint32_t errorStatus;
    DpsResultRec errorReason;
    uint32_t disconnectEnable;
    uint32_t capabilityChanged;
    uint32_t newJobOK;
};
struct DpsDeviceStatusRsp {
    DpsResultRec result;
    DpsDeviceStatusRec status;
};

struct DpsGetFileIdReq {
    uint32_t basePathID;
    char filePath[30];
};

// ---- allocation -----------------------------------------------------------------------------------------

void* dps_AllocRecord(uint32_t size, uint32_t line, const char* unit);
void dps_FreeRecord(void* record);

// A zero-filled record (null when the tracked allocator refuses).
template <typename T>
T* dps_NewRecord(uint32_t line = __builtin_LINE(), const char* unit = __builtin_FILE()) {
    return static_cast<T*>(dps_AllocRecord(uint32_t(sizeof(T)), line, unit));
}
// A start-job record in its initial state: record state 1, no paper type chosen, no paper size.
DpsStartJobRec* dps_NewStartJob();
// The initial values the parser gives: absent job-status fields, the attribute's "none" bit.
void dps_InitJobStatus(DpsJobStatusRec* status);

// ---- value codes ----------------------------------------------------------------------------------------

// Decoders return false when the text fails its rule; the stored value is then the rule's
// failure value. Texts may carry blanks around a single code.
bool dps_DecodeResult(const char* text, DpsResultRec* out);
bool dps_DecodeServiceAvailable(const char* text, uint32_t* out);
// Up to `slots` version tokens into slots of 9 bytes.
bool dps_DecodeVersions(const char* text, char (*out)[9], uint32_t slots);
bool dps_DecodeServiceStatus(const char* text, uint32_t* out);
bool dps_DecodeJobEndReason(const char* text, uint32_t* out);
bool dps_DecodeErrorStatus(const char* text, uint32_t* out);
bool dps_DecodeErrorReason(const char* text, DpsResultRec* out);
// prefix "740" disconnectEnable, "750" capabilityChanged, "760" newJobOK.
bool dps_DecodeBoolean(const char* text, const char* prefix, uint32_t* out);
bool dps_DecodeProgress(const char* text, uint16_t* done, uint16_t* total);
bool dps_DecodeThreeDigits(const char* text, uint32_t* out);
bool dps_DecodeCopyId(const char* text, uint32_t* out);
bool dps_DecodeHexId(const char* text, uint32_t* out);
// Lists of codes.
bool dps_DecodeQualities(const char* text, uint32_t* set);
bool dps_DecodePaperSizes(const char* text, DpsPaperSet* set);
bool dps_DecodePaperTypes(const char* text, DpsPaperTypeSlot (*slots)[4]);
bool dps_DecodeFileTypes(const char* text, uint32_t* set);
// prefix "540" datePrints, "550" fileNamePrints, "560" imageOptimizes, "590" croppings.
bool dps_DecodeChoices(const char* text, const char* prefix, uint32_t* set);
bool dps_DecodeLayouts(const char* text, uint32_t* flags, DpsLayoutSet* set);
bool dps_DecodeFixedSizes(const char* text, uint32_t* set);

// Encoders write NUL-terminated text into `out` (at least `DPS_CODE_TEXT` bytes; a paper-size
// set with many bits needs 2 bytes per bit more) and give its length.
constexpr uint32_t DPS_CODE_TEXT = 9;
constexpr uint32_t DPS_PAPER_TEXT = 2 + 2 * 66 + 4 + 1;
uint32_t dps_EncodeQuality(uint32_t quality, char* out);
uint32_t dps_EncodePaperSize(const DpsPaperSet& set, char* out);
uint32_t dps_EncodePaperType(const DpsPaperTypeSlot (&slots)[4], char* out);
uint32_t dps_EncodeFileType(uint32_t set, char* out);
// prefix "54", "55", "56" or "59"; a value other than 1, 2 or 4 gives an empty text.
uint32_t dps_EncodeChoice(const char* prefix, uint32_t value, char* out);
uint32_t dps_EncodeLayout(uint32_t kind, const DpsLayoutSet& set, char* out);
uint32_t dps_EncodeFixedSize(char* out);
uint32_t dps_EncodeResult(uint32_t major, uint32_t minor, char* out);
