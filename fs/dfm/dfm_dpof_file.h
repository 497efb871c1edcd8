// The print-order file "/MISC/AUTPRINT.MRK" (DPOF 1.10 text, CR LF lines): the line
// writers that compose it and the reader that accepts, partly accepts or refuses a file
// found on a card. Runs in the DCF file manager's task, one request at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/sys/sys_rtc.h"
#include "fs/dfm/dfm_name.h"

constexpr uint32_t DFM_WORK_BUF_SIZE = 237760;  // text composed and read in the work buffer
constexpr uint16_t DFM_DPOF_JOB_MAX = 998;
constexpr size_t DFM_MRK_PATH_SIZE = 21;
constexpr size_t DFM_DPOF_PATH_MAX = 31;    // source path characters
constexpr size_t DFM_DPOF_DATE_MAX = 11;    // date text characters
constexpr size_t DFM_DPOF_MODEL_MAX = 10;   // model-name characters in the creator text

constexpr uint8_t DFM_DPOF_FLAG_FMT_OK = 0x80;
constexpr uint8_t DFM_DPOF_FLAG_FMT_NG = 0xe0;

// One job to write: its object, prints, the object's prefix and the folder's suffix, and
// the date to imprint (year 0: none).
struct DfmDpofJob {
    uint32_t objectId;
    uint8_t quantity;
    char prefix[DFM_PREFIX_LEN];
    char suffix[DFM_SUFFIX_LEN];
    DfmDate date;
};

// An accepted job of a file read (an entry of dfm_dpofinfo_work, 16 bytes).
struct DfmDpofInfoWork {
    uint32_t keyword;  // 0 once consumed
    uint8_t flags;
    uint8_t quantity;
    uint8_t spare[2];
    char prefix[DFM_PREFIX_LEN];
    uint16_t year;
    uint8_t month;
    uint8_t day;
};
static_assert(sizeof(DfmDpofInfoWork) == 16, "accepted-job layout");

// What the reader found.
struct DfmDpofReadResult {
    uint16_t accepted;
    bool headerRefused;
    bool jobRefused;  // a job was refused (cleared when none was accepted)
    bool noJob;
};

// The folder table's say on a job: 0 take it, 1 the folder's suffix differs (refused),
// 2 drop it silently (the folder is absent or irregular).
using DfmDpofFolderCheck = uint8_t (*)(void* context, uint16_t folder, const char* suffix);

void dfm_MakeMrkPath(uint32_t drive, char* out);

// Line writers: each appends one line ending in CR LF at `p` and returns the end.
char* dfm_DpofPutHdr(char* p);
char* dfm_DpofPutRev(char* p);
char* dfm_DpofPutCrt(char* p, const char* creator);
char* dfm_DpofPutDtm(char* p, const char* date_time);
char* dfm_DpofPutJob(char* p);
char* dfm_DpofPutPid(char* p, uint32_t job_number);
char* dfm_DpofPutTyp(char* p);
char* dfm_DpofPutQty(char* p, uint32_t quantity);
char* dfm_DpofPutFmt(char* p);
char* dfm_DpofPutSrc(char* p, const char* path);
char* dfm_DpofPutDsc(char* p, const char* date_text);

// Exactly `width` digits with leading zeros; nothing for a number that needs more.
char* dfm_FormatDigits(char* p, uint32_t number, int width);
uint8_t dfm_DpofClampQty(uint32_t quantity);
// The date text of a job for a form; false (nothing written) when there is none.
bool dfm_DpofFormatDate(uint8_t form, const DfmDate* date, char* out);
// YYYY:MM:DD:HH:MM:SS for a plausible clock reading, else an empty text.
void dfm_DpofFormatDtm(const SysRtcDateTime* now, char* out);
// "QIRU DSC/" and at most 10 characters of the model name.
void dfm_DpofMakeCreator(const char* model_name, char* out);

// Composes the whole file for the jobs in list order (at most DFM_DPOF_JOB_MAX) into a
// buffer of DFM_WORK_BUF_SIZE bytes; returns the text's length (no NUL is counted).
uint32_t dfm_DpofCompose(const DfmDpofJob* jobs, uint16_t count, uint8_t date_form, const char* model_name,
                         const SysRtcDateTime* now, char* buffer);

// Reader: the NUL-terminated text (upper-cased in place) into at most `max` accepted jobs.
void dfm_DpofToUpper(char* text);
bool dfm_DpofParseHeader(const char* text);
const char* dfm_DpofNextSection(const char* p);
// A job section at `p`; true with the job when it passes.
bool dfm_DpofParseJob(const char* p, DfmDpofInfoWork* job, char* suffix);
bool dfm_DpofParseDate(const char* text, size_t length, DfmDate* date);
DfmDpofReadResult dfm_DpofParse(char* text, DfmDpofFolderCheck check, void* context, DfmDpofInfoWork* out,
                                uint16_t max);
