/*
 * Turns a list of print jobs into print-order text and turns such text back into job records.
 * Composing passes a write pointer through the line writers, header lines first and then one block
 * per job, with each writer returning the new end of the text. Parsing upper-cases the text,
 * checks the header, then moves from section to section and offers each job that passes to the
 * caller's folder check before storing it. The scanners rely on the text ending in a NUL and treat
 * that NUL as the last line's end. Nothing is kept between calls: buffers and results belong to
 * the caller.
 */
#include "fs/dfm/dfm_dpof_file.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kMaker[] = "QIRU DSC/";
// Slot 0 is a filler so that a month number from 1 to 12 indexes its own name.
constexpr const char* kMonths[13] = {"", "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Copies without a terminating NUL and returns the new end, so calls can be nested; the caller
// must provide the room and any NUL it needs.
char* put(char* p, const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

char* end_line(char* p) { return put(p, kCrLf); }

// ---- scanning -----------------------------------------------------------------------------------

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_space(const char* p) {
    while (blank(*p)) ++p;
    return p;
}

// Past the next CR LF (a lone CR does not end a line), or at the end of the text.
const char* next_line(const char* p) {
    while (*p != '\0') {
        if (p[0] == '\r' && p[1] == '\n') return p + 2;
        ++p;
    }
    return p;
}

// strncmp stops at a NUL in the text, so a word longer than what is left simply fails to match and
// nothing past the end is read.
bool starts(const char* p, const char* word) { return std::strncmp(p, word, std::strlen(word)) == 0; }

// The line begins with the first keyword, blanks or none, then the second.
bool match_key(const char* p, const char* first, const char* second) {
    if (!starts(p, first)) return false;
    // Zero blanks are accepted too: "GENREV" matches like "GEN REV". Only the beginning of the
    // second word is compared.
    p = skip_space(p + std::strlen(first));
    return starts(p, second);
}

// What follows the first "=" of the line, after blanks; null when the line has none.
const char* value_of(const char* p) {
    // Stopping at CR LF keeps an "=" on the following line from being taken as this line's value.
    for (; *p != '\0' && !(p[0] == '\r' && p[1] == '\n'); ++p) {
        if (*p == '=') return skip_space(p + 1);
    }
    return nullptr;
}

bool match_value(const char* p, const char* first, const char* second, const char* value) {
    if (!match_key(p, first, second)) return false;
    const char* v = value_of(p);
    return v != nullptr && starts(v, value);
}

// A vendor region from its "BGN" line to and including the "END" line.
const char* skip_vuq(const char* p) {
    p = next_line(p);
    // The line is remembered before p moves on, so when the END line matches p is already past it.
    // Without an END line the rest of the text is consumed.
    while (*p != '\0') {
        const char* line = skip_space(p);
        p = next_line(p);
        if (match_value(line, "VUQ", "RGN", "END")) break;
    }
    return p;
}

// Blanks, comment lines, empty lines and vendor regions. Null for a line that begins with
// a lone CR.
const char* skip_noise(const char* p) {
    // Loops because one kind of noise may follow another. At the end of the text it returns a
    // pointer to the NUL, not null, so callers can tell that from a lone CR.
    for (;;) {
        p = skip_space(p);
        if (*p == ';') {
            p = next_line(p);
        } else if (p[0] == '\r' && p[1] == '\n') {
            p += 2;
        } else if (p[0] == '\r') {
            return nullptr;
        } else if (match_value(p, "VUQ", "RGN", "BGN")) {
            p = skip_vuq(p);
        } else {
            return p;
        }
    }
}

// A null from skip_noise becomes an empty string, on which every key match fails and next_line
// stays put. The job and header parsers can therefore chain calls without a null check after each.
const char* next_statement(const char* p) {
    const char* s = skip_noise(next_line(p));
    return s != nullptr ? s : "";
}

// At most n digits; stops at the first non-digit.
uint32_t read_decimal(const char* p, size_t n, size_t* used = nullptr) {
    uint32_t v = 0;
    size_t i = 0;
    for (; i < n && digit(p[i]); ++i) v = v * 10 + uint32_t(p[i] - '0');
    // The count lets a caller insist on an exact number of digits, which the value alone cannot
    // show: "7" and "007" both give 7.
    if (used != nullptr) *used = i;
    return v;
}

bool section(const char* p, const char* name) {
    if (*p != '[') return false;
    // Blanks inside the brackets are allowed, so "[ JOB ]" passes as well as "[JOB]".
    p = skip_space(p + 1);
    if (!starts(p, name)) return false;
    p = skip_space(p + std::strlen(name));
    return *p == ']';
}

// The quoted text after `p` up to the closing quote on the same line, at most `max`
// characters; false when it is longer or not closed.
bool quoted(const char* p, size_t max, const char** start, size_t* length) {
    size_t n = 0;
    for (; p[n] != '"'; ++n) {
        // The closing quote is tested before the limit, so exactly max characters still pass: with
        // max 31, a quote at index 31 is accepted and any other character there is refused.
        if (p[n] == '\0' || p[n] == '\r' || p[n] == '\n' || n >= max) return false;
    }
    *start = p;
    *length = n;
    return true;
}

// Splits the source path and checks it; fills the job's object and prefix.
bool parse_source_path(const char* path, size_t length, DfmDpofInfoWork* job, char* suffix) {
    // The extension: after the last dot among the last four characters.
    size_t dot = length;
    // For "/DCIM/100ABCDE/QIRU0012.JPG" (27 characters) the search starts at 23, where the dot is.
    // The name then starts at 15 and is 8 long. A later dot replaces an earlier one, and dot ==
    // length means none was found.
    for (size_t i = length >= 4 ? length - 4 : 0; i < length; ++i) {
        if (path[i] == '.') dot = i;
    }
    if (dot == length) return false;
    size_t ext_length = length - dot - 1;
    size_t slash = dot;
    while (slash > 0 && path[slash - 1] != '/' && path[slash - 1] != '\\') --slash;
    if (slash == 0) return false;
    size_t name_length = dot - slash;
    const char* name = path + slash;
    const char* folder = path;
    size_t folder_length = slash;  // up to and including the slash
    // A name of at most eight characters: four of prefix, then the object number's digits.
    if (name_length <= DFM_PREFIX_LEN || name_length > 8 || ext_length != 3 ||
        std::strncmp(path + dot + 1, "JPG", 3) != 0)
        return false;
    // "/DCIM/" (6), an eight-character folder name and its slash make 15. The minimum also keeps
    // the reads at offsets 6 and 9 below inside the folder part.
    if (folder_length < 15 || std::strncmp(folder, "/DCIM/", 6) != 0) return false;
    size_t used = 0;
    uint32_t folder_no = read_decimal(folder + 6, 3, &used);
    // Three digits are required, so a folder such as "10A" is refused instead of being read as 10.
    if (used != 3 || !dfm_CheckFolderNo(folder_no, 0)) return false;
    uint32_t object_no = read_decimal(name + DFM_PREFIX_LEN, name_length - DFM_PREFIX_LEN);
    if (!dfm_CheckObjNo(object_no, 0)) return false;
    // Offset 9 is past "/DCIM/" and the three folder digits. No NUL is added, so the caller has to
    // supply one. Job and suffix are filled only now, after the checks have passed.
    std::memcpy(suffix, folder + 9, DFM_SUFFIX_LEN);
    std::memcpy(job->prefix, name, DFM_PREFIX_LEN);
    job->keyword = dfm_MakeObjectId(static_cast<uint16_t>(folder_no), static_cast<uint16_t>(object_no));
    return true;
}

}  // namespace

// ---- writing ----------------------------------------------------------------------------------

void dfm_MakeMrkPath(uint32_t drive, char* out) {
    // The path has 20 characters, which with the NUL fills DFM_MRK_PATH_SIZE exactly. Any drive
    // other than 1 gets letter A.
    std::snprintf(out, DFM_MRK_PATH_SIZE, "%c:/MISC/AUTPRINT.MRK", drive == 1 ? 'B' : 'A');
}

char* dfm_DpofPutHdr(char* p) { return end_line(put(p, "[HDR]")); }
char* dfm_DpofPutRev(char* p) { return end_line(put(p, "GEN REV = 01.10")); }

char* dfm_DpofPutCrt(char* p, const char* creator) {
    p = put(p, "GEN CRT = \"");
    p = put(p, creator);
    return end_line(put(p, "\""));
}

char* dfm_DpofPutDtm(char* p, const char* date_time) { return end_line(put(put(p, "GEN DTM = "), date_time)); }
// The inner end_line puts an empty line before the section; the reader skips it as noise.
char* dfm_DpofPutJob(char* p) { return end_line(put(end_line(p), "[JOB]")); }
char* dfm_DpofPutPid(char* p, uint32_t job_number) { return end_line(dfm_FormatDigits(put(p, "PRT PID = "), job_number, 3)); }
char* dfm_DpofPutTyp(char* p) { return end_line(put(p, "PRT TYP = STD")); }

// Clamping keeps the number to one digit, padded to three: 25 is written as "009". The reader
// insists on three digits.
char* dfm_DpofPutQty(char* p, uint32_t quantity) {
    return end_line(dfm_FormatDigits(put(p, "PRT QTY = "), dfm_DpofClampQty(quantity), 3));
}

char* dfm_DpofPutFmt(char* p) { return end_line(put(p, "IMG FMT = EXIF2 -J")); }

// The path must start with its slash, since ".." is put directly before it: "../DCIM/...". The
// reader steps over the quote and the two dots to get the same path back.
char* dfm_DpofPutSrc(char* p, const char* path) {
    p = put(p, "<IMG SRC = \"..");
    p = put(p, path);
    return end_line(put(p, "\">"));
}

char* dfm_DpofPutDsc(char* p, const char* date_text) {
    p = put(p, "CFG DSC = \"");
    p = put(p, date_text);
    return end_line(put(p, "\" -ATR DTM"));
}

char* dfm_FormatDigits(char* p, uint32_t number, int width) {
    uint32_t limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    // Width 3 gives a limit of 1000, so 999 fits and 1000 writes nothing, leaving p where it was.
    // A width above 9 would overflow the limit.
    if (number >= limit) return p;
    // Fills from the right, lowest digit first: 7 at width 3 becomes "007".
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    return p + width;
}

uint8_t dfm_DpofClampQty(uint32_t quantity) { return static_cast<uint8_t>(quantity > 9 ? 9 : quantity); }

namespace {
// "%4d" of a year: blanks in front of a year below 1000.
char* put_year(char* p, uint16_t year) {
    // The remainder keeps the year to four digits, so it fits digits[5] with its NUL. Year 987
    // gets one blank and year 5 gets three; dfm_DpofParseDate reads such blanks back as zeros.
    uint32_t y = year % 10000u;
    for (uint32_t limit = 1000; limit > 1 && y < limit; limit /= 10) *p++ = ' ';
    char digits[5];
    int n = std::snprintf(digits, sizeof(digits), "%u", y);
    std::memcpy(p, digits, static_cast<size_t>(n));
    return p + n;
}
}  // namespace

bool dfm_DpofFormatDate(uint8_t form, const DfmDate* date, char* out) {
    // Checked before anything is written; the month test also keeps the kMonths index in range.
    if (date->year == 0 || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) return false;
    char* p = out;
    // 5 March 2024 becomes "MAR.05.2024", "05.03.2024" or "2024.03.05". The longest is 11
    // characters, which with the NUL fills the caller's 12 bytes.
    switch (form) {
    case DFM_DPOF_DATE_MONTH_NAME:
        p = put(p, kMonths[date->month]);
        *p++ = '.';
        p = dfm_FormatDigits(p, date->day, 2);
        *p++ = '.';
        p = put_year(p, date->year);
        break;
    case DFM_DPOF_DATE_DAY_FIRST:
        p = dfm_FormatDigits(p, date->day, 2);
        *p++ = '.';
        p = dfm_FormatDigits(p, date->month, 2);
        *p++ = '.';
        p = put_year(p, date->year);
        break;
    case DFM_DPOF_DATE_YEAR_FIRST:
        p = put_year(p, date->year);
        *p++ = '.';
        p = dfm_FormatDigits(p, date->month, 2);
        *p++ = '.';
        p = dfm_FormatDigits(p, date->day, 2);
        break;
    default: return false;
    }
    *p = '\0';
    return true;
}

void dfm_DpofFormatDtm(const SysRtcDateTime* now, char* out) {
    // Emptied first so that the early return still leaves a valid string; the DTM line is then
    // written without a value.
    out[0] = '\0';
    if (now->year < 2000 || now->year > 2099 || now->month < 1 || now->month > 12 || now->day < 1 || now->day > 31 ||
        now->hour > 23 || now->minute > 59 || now->second > 59) {
        return;
    }
    // Four digits and five groups of ":NN" make 19 characters, so out needs 20 bytes with the NUL.
    char* p = dfm_FormatDigits(out, now->year, 4);
    const uint8_t rest[5] = {now->month, now->day, now->hour, now->minute, now->second};
    for (uint8_t v : rest) {
        *p++ = ':';
        p = dfm_FormatDigits(p, v, 2);
    }
    *p = '\0';
}

void dfm_DpofMakeCreator(const char* model_name, char* out) {
    char* p = put(out, kMaker);
    // The bounded length means a model name that fills its field without a NUL is cut at the
    // limit, not read beyond it.
    size_t n = strnlen(model_name, DFM_DPOF_MODEL_MAX);
    std::memcpy(p, model_name, n);
    p[n] = '\0';
}

uint32_t dfm_DpofCompose(const DfmDpofJob* jobs, uint16_t count, uint8_t date_form, const char* model_name,
                         const SysRtcDateTime* now, char* buffer) {
    // sizeof(kMaker) already counts the NUL, so the longest model name fits exactly.
    char creator[sizeof(kMaker) + DFM_DPOF_MODEL_MAX];
    char dtm[20];
    dfm_DpofMakeCreator(model_name, creator);
    dfm_DpofFormatDtm(now, dtm);
    char* p = dfm_DpofPutHdr(buffer);
    p = dfm_DpofPutRev(p);
    p = dfm_DpofPutCrt(p, creator);
    p = dfm_DpofPutDtm(p, dtm);
    // Keeps the job number within the three digits of the PID line.
    if (count > DFM_DPOF_JOB_MAX) count = DFM_DPOF_JOB_MAX;
    for (uint16_t i = 0; i < count; ++i) {
        const DfmDpofJob& job = jobs[i];
        char folder[32], name[16], path[48];
        dfm_MakeFolderPath(0, dfm_GetFolderNo(job.objectId), job.suffix, 1, folder);
        dfm_MakeObjName(dfm_GetObjNo(job.objectId), 0, DFM_FILE_TYPE_JPG, job.prefix, name);
        std::snprintf(path, sizeof(path), "%s%s", folder + 2, name);  // from "/DCIM/" on
        p = dfm_DpofPutJob(p);
        p = dfm_DpofPutPid(p, i + 1u);
        p = dfm_DpofPutTyp(p);
        p = dfm_DpofPutQty(p, job.quantity);
        p = dfm_DpofPutFmt(p);
        p = dfm_DpofPutSrc(p, path);
        char date[12];
        // A job without a usable date just gets no DSC line, which the reader treats as optional.
        if (dfm_DpofFormatDate(date_form, &job.date, date)) p = dfm_DpofPutDsc(p, date);
    }
    return static_cast<uint32_t>(p - buffer);
}

// ---- reading ----------------------------------------------------------------------------------

void dfm_DpofToUpper(char* text) {
    for (; *text != '\0'; ++text) {
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

bool dfm_DpofParseHeader(const char* text) {
    // HDR, GEN REV and GEN CRT must be the first three statements, in that order; only noise may
    // stand between them.
    const char* p = skip_noise(text);
    if (p == nullptr || !section(p, "HDR")) return false;
    p = next_statement(p);
    if (!match_key(p, "GEN", "REV")) return false;
    p = next_statement(p);
    if (!match_key(p, "GEN", "CRT")) return false;
    const char* v = value_of(p);
    // The ten characters include the opening quote, so any model name after the slash is accepted.
    return v != nullptr && std::strncmp(v, "\"QIRU DSC/", 10) == 0;
}

// A section begins a line: "[" as its first character, no blanks before it.
const char* dfm_DpofNextSection(const char* p) {
    while (*p != '\0') {
        if (*p == '[') return p;
        p = next_line(p);
    }
    return p;
}

bool dfm_DpofParseDate(const char* text, size_t length, DfmDate* date) {
    // Five bytes per part leave a zero after at most four characters, which ends the digit
    // reading.
    char fields[3][5] = {};
    size_t lengths[3] = {};
    int count = 1;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '.' || c == '/') {
            if (++count > 3) return false;
            continue;
        }
        size_t& n = lengths[count - 1];
        if (n >= 4) return false;
        // A blank counts as a zero digit, so " 5.03.2024" gives day 05.
        fields[count - 1][n++] = c == ' ' ? '0' : c;
    }
    int month = 0;
    for (int m = 1; m <= 12; ++m) {
        if (lengths[0] == 3 && std::strncmp(fields[0], kMonths[m], 3) == 0) month = m;
    }
    // The first part decides the order: a month name means month, day, year; four characters mean
    // year, month, day; anything else means day, month, year. A missing part reads as 0.
    if (month != 0) {
        *date = {static_cast<uint16_t>(read_decimal(fields[2], 4)), static_cast<uint8_t>(month),
                 static_cast<uint8_t>(read_decimal(fields[1], 2))};
    } else if (lengths[0] == 4) {
        *date = {static_cast<uint16_t>(read_decimal(fields[0], 4)), static_cast<uint8_t>(read_decimal(fields[1], 2)),
                 static_cast<uint8_t>(read_decimal(fields[2], 2))};
    } else {
        *date = {static_cast<uint16_t>(read_decimal(fields[2], 4)), static_cast<uint8_t>(read_decimal(fields[1], 2)),
                 static_cast<uint8_t>(read_decimal(fields[0], 2))};
    }
    return true;
}

bool dfm_DpofParseJob(const char* p, DfmDpofInfoWork* job, char* suffix) {
    *job = DfmDpofInfoWork{};
    if (!section(p, "JOB")) return false;
    p = next_statement(p);
    if (!match_key(p, "PRT", "PID")) return false;
    p = next_statement(p);
    if (!match_value(p, "PRT", "TYP", "STD")) return false;
    p = next_statement(p);
    // The quantity line is optional; a job without one prints once.
    job->quantity = 1;
    if (match_key(p, "PRT", "QTY")) {
        const char* v = value_of(p);
        size_t used = 0;
        uint32_t q = v != nullptr ? read_decimal(v, 3, &used) : 0;
        // Exactly three digits are needed and zero is refused, so "2" fails while "002" gives 2
        // and "012" is clamped to 9.
        if (used != 3 || q == 0) return false;
        job->quantity = dfm_DpofClampQty(q);
        p = next_statement(p);
    }
    if (match_key(p, "PRT", "PSL")) p = next_statement(p);
    bool format = false;
    if (match_key(p, "IMG", "FMT")) {
        const char* v = value_of(p);
        format = v != nullptr && starts(v, "EXIF2") && starts(skip_space(v + 5), "-J");
    }
    // Set before the return, so a refused job still carries the reason in its flags.
    job->flags = format ? DFM_DPOF_FLAG_FMT_OK : DFM_DPOF_FLAG_FMT_NG;
    if (!format) return false;
    p = next_statement(p);
    if (*p != '<' || !match_key(skip_space(p + 1), "IMG", "SRC")) return false;
    const char* v = value_of(p);
    const char* path = nullptr;
    size_t length = 0;
    if (v == nullptr || !starts(v, "\"..") || !quoted(v + 3, DFM_DPOF_PATH_MAX, &path, &length)) return false;
    if (!parse_source_path(path, length, job, suffix)) return false;
    p = next_statement(p);
    if (match_key(p, "CFG", "DSC")) {
        const char* d = value_of(p);
        if (d == nullptr) return false;
        // The opening quote may be missing, but quoted() still needs the closing one. What follows
        // it on the line is not looked at.
        if (*d == '"') ++d;
        const char* date = nullptr;
        size_t date_length = 0;
        DfmDate parsed{};
        if (!quoted(d, DFM_DPOF_DATE_MAX, &date, &date_length) || !dfm_DpofParseDate(date, date_length, &parsed)) {
            return false;
        }
        job->year = parsed.year;
        job->month = parsed.month;
        job->day = parsed.day;
    }
    return true;
}

DfmDpofReadResult dfm_DpofParse(char* text, DfmDpofFolderCheck check, void* context, DfmDpofInfoWork* out,
                                uint16_t max) {
    DfmDpofReadResult result{};
    dfm_DpofToUpper(text);
    if (!dfm_DpofParseHeader(text)) {
        result.headerRefused = true;
        return result;
    }
    const char* p = dfm_DpofNextSection(text);
    while (*p != '\0' && result.accepted < max) {
        // Moving past the current line first leaves the header, or the job just handled, behind;
        // otherwise the same "[" would be found again. After a refused job the search resumes at
        // the next section.
        p = dfm_DpofNextSection(next_line(p));
        if (*p == '\0') break;
        DfmDpofInfoWork job;
        // The extra zero byte terminates the suffix, which parse_source_path copies without a NUL.
        char suffix[DFM_SUFFIX_LEN + 1] = {};
        if (!dfm_DpofParseJob(p, &job, suffix)) {
            result.jobRefused = true;
            continue;
        }
        // Without a callback every parsed job is taken. Answer 1 drops the job and marks the
        // refusal; any other nonzero answer drops it without a mark.
        uint8_t say = check != nullptr ? check(context, dfm_GetFolderNo(job.keyword), suffix) : 0;
        if (say == 1) result.jobRefused = true;
        if (say != 0) continue;
        out[result.accepted++] = job;
    }
    // With nothing accepted, noJob replaces the refusal mark, so the two are not reported
    // together.
    if (result.accepted == 0) {
        result.noJob = true;
        result.jobRefused = false;
    }
    return result;
}
