// The AV-index trace printer, the texts and printers of the interface's values, the list of
// control objects and the "AVI" console command.
#include "avindex/port/avi_dsc_mon.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_ctrl.h"

// The three letters and the ending zero fill the four bytes exactly; a longer name would not
// compile without a larger array.
const char AviDscMon::s_cmdName[4] = "AVI";
const char AviDscMon::s_cmdHelpMsg[] = "AVI Monitor Command";
// A mask with one bit for each print level, not a threshold: 1 enables level 0 alone and 0x1F
// enables levels 0 to 4.
uint32_t AviDscMon::s_monlevel = 1;
// Shared by PrintValue and by the Get...Name functions when they meet an unknown value. A text
// returned from here lasts only until the next such call, so print it or copy it at once.
char AviDscMon::s_printBuffer[AviDscMon::kPrintBufferSize] = {};
char AviDscMon::s_labelBuffer[64] = {};
uint32_t AviDscMon::s_state = 0;
uint32_t AviDscMon::s_registCount = 0;
uint32_t AviDscMon::s_currentId = 0;
AviCtrl* AviDscMon::s_aviCtrlId[AviDscMon::kMaxInstances] = {};
MonCtrl* AviDscMon::s_monErrId = nullptr;
MonCtrl* AviDscMon::s_monMsgId = nullptr;
// The rows stay null until Init, because the flags they refer to belong to channels that Init
// creates.
MonFltTbl AviDscMon::s_monFilter[3] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
bool AviDscMon::s_bTimeStampFlg = false;
// This hook and the three below are null until their setters run. The commands that use them test
// for null, and End leaves them as they are.
MonCmdFunc AviDscMon::s_flashCmd = nullptr;
MonCmdFunc AviDscMon::s_acsrCmd = nullptr;
AviDscMon::AllLogFunc AviDscMon::s_allLog = nullptr;
const AviDscMon::ApiCmds* AviDscMon::s_apiCmds = nullptr;

// The row of nulls ends the table: ShowUsage walks it until a null name, so new commands must go
// above that row. The third column is the text ShowUsage prints when a command's arguments do not
// fit.
const MonCmdTbl AviDscMon::s_subCmdTable[] = {
    {"SetLevel", AviDscMon::SetLevelCmd, "SetLevel [0/1/3/7/F/1F]"},
    {"SetDbgLevel", AviDscMon::SetDbgLevelCmd, "SetDbgLevel [0-7]"},
    {"List", AviDscMon::ListCmd, "Instance List"},
    {"Change", AviDscMon::ChangeCmd, "Instance Change [ID]"},
    {"Dump", AviDscMon::DumpCmd, "Dump"},
    {"AllLog", AviDscMon::AllLogCmd, "AllLog [cont(756)] [dataflg(1)]"},
    {"AVI", AviDscMon::AcsrCmd, "CS_AviAcsr Commands"},
    {"FLASH", AviDscMon::FlashCmd, "CS_FlashAcsr Commands"},
    {"CAM", AviDscMon::CamCmd, "CAM API Test Commands"},
    {"DSC", AviDscMon::DscCmd, "DSC API Test Commands"},
    {nullptr, nullptr, nullptr},
};

namespace {

// Any kind other than the two named gets blanks as wide as "[DSC IF] ", so that continuation lines
// stay aligned.
const char* avi_prefix(int kind) {
    if (kind == AviDscMon::kPrefixDscIf) return "[DSC IF] ";
    if (kind == AviDscMon::kPrefixNone) return "";
    return "         ";
}

// Gives 0 to 15, or -1 for any other character. The ending zero also gives -1, which is what stops
// the loop in SetLevelCmd at the end of the word.
int avi_hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A value and its name, for the tables of names below.
struct AviValueName {
    uint32_t value;
    const char* name;
};

const AviValueName kAviTypeNames[] = {{0, "TYPE_ANY"}, {1, "TYPE_MP4_MPEG4"}, {2, "TYPE_MP4_AVC"}};
const AviValueName kAviCategoryNames[] = {{0, "CATEGORY_FAVORITE"}, {1, "CATEGORY_SHAREMARK"}};
// Codes are compared as whole 32-bit values, so the rows need no order. A code without a row is
// printed by its number in GetErrorName.
const AviValueName kAviErrorNames[] = {
    {0, "ER_OK"},
    {1, "ER_BADARG"},
    {0x32000002, "ER_INTERNAL"},
    {0x32000003, "ER_ILLEGAL_SEQUENCE"},
    {0x32000004, "ER_KERNEL_CALL"},
    {0x32000005, "ER_MALLOC"},
    {0x32000006, "ER_NOT_SUPPORTED"},
    {0x32100001, "ER_CANCELED"},
    {0x32200001, "ER_AVI_FORMAT"},
    {0x32200002, "ER_AVI_MEDIUM_FULL"},
    {0x32200003, "ER_AVI_TVSYSTEM_NONE"},
    {0x32200004, "ER_AVI_SAME_NAME_EXIST"},
    {0x32200005, "ER_CANNOT_CREATE"},
    {0x32400001, "ER_FAILED"},
    {0x32400002, "ER_DRIVE"},
    {0x32400003, "ER_MEDIUM"},
    {0x32400004, "ER_ACCESS"},
    {0x32400005, "ER_UNRECOGNIZED"},
    {0x32400006, "ER_DISC_CORRUPT"},
    {0x32400007, "ER_WRITE_VERIFY_ERROR"},
    {0x32400008, "ER_NO_MEDIUM"},
};
const AviValueName kAviRescueTypeNames[] = {{0, "AVIRESCUE_TYPE_UNKNOWN"},
                                            {1, "AVIRESCUE_TYPE_ORIGINAL_RESCUE"},
                                            {2, "AVIRESCUE_TYPE_BACKUP_RESCUE"},
                                            {3, "AVIRESCUE_TYPE_SIZE_FULL_RESCUE"}};
const AviValueName kAviRescueInfoNames[] = {
    {0, "AVIRESCUE_INFO_CANNOT"}, {1, "AVIRESCUE_INFO_NO_NEED"}, {2, "AVIRESCUE_INFO_NEED"}};
const AviValueName kAviSizeInfoNames[] = {
    {0, "AVISIZE_NOT_SIZE_FULL"}, {1, "AVISIZE_NEED_SIZE_FULL_RESCUE"}, {2, "AVISIZE_VALID_CANNOT_INCREASE"}};

// The table is taken by reference to an array, so its length comes from its type and a new row
// needs no count to be changed. An unknown value gives null, and each caller chooses its own text
// for it.
template <size_t N>
const char* avi_find_name(const AviValueName (&table)[N], uint32_t value) {
    for (const AviValueName& row : table) {
        if (row.value == value) return row.name;
    }
    return nullptr;
}

}  // namespace

void AviDscMon::Init() {
    if (s_state != 0) return;
    // Set before the rest, so that a call back into CheckInit from here on finds the monitor
    // started and does not run Init again.
    s_state = 1;
    s_registCount = 0;
    s_currentId = 0;
    for (AviCtrl*& slot : s_aviCtrlId) slot = nullptr;
    // The channels outlive an end of the monitor (the console's group list may still name
    // their switches): a later start finds them and sets them as a power-on would.
    if (s_monErrId == nullptr) s_monErrId = new MonCtrl(s_cmdName, true);
    if (s_monMsgId == nullptr) s_monMsgId = new MonCtrl(s_cmdName, false);
    s_monErrId->SetEnable(true);
    s_monMsgId->SetEnable(false);
    s_monlevel = 1;
    s_bTimeStampFlg = false;
    // The rows are filled only after both channels exist and before the table is handed to MonLib.
    s_monFilter[0] = {"ERR", s_monErrId->GetEnableFlag()};
    s_monFilter[1] = {"MSG", s_monMsgId->GetEnableFlag()};
    MonLib::AddFilterGroup(s_cmdName, s_monFilter);
    MonLib::AddCmd(s_cmdName, AviDscMon::SetCmd, s_cmdHelpMsg);
}

// Puts the list, the level and the time-stamp flag back to their starting values. With the state
// at 0, the next function that calls CheckInit runs Init again, so printing after End restarts the
// monitor.
void AviDscMon::End() {
    s_state = 0;
    s_registCount = 0;
    s_currentId = 0;
    for (AviCtrl*& slot : s_aviCtrlId) slot = nullptr;
    s_monlevel = 1;
    s_bTimeStampFlg = false;
}

// CheckInit comes first so that the rows hold the channels' flags before the table is handed over.
void AviDscMon::RegisterFilterGroup() {
    CheckInit();
    MonLib::AddFilterGroup(s_cmdName, s_monFilter);
}

// The printers call this first, so the monitor starts at its first use and the channel pointers
// are non-null afterwards. The answer is 1 in either case.
int AviDscMon::CheckInit() {
    if (s_state != 1) Init();
    return 1;
}

uint32_t AviDscMon::GetMonLevel() { return s_monlevel; }
void AviDscMon::SetMonLevel(uint32_t mask) { s_monlevel = mask; }
// The flag must be set after CheckInit: Init clears it, so a value stored earlier would be lost on
// the first call.
void AviDscMon::SetTimeStamp(bool on) {
    CheckInit();
    s_bTimeStampFlg = on;
}

void AviDscMon::PrintTimeStamp(const MonCtrl* channel) {
    UInt32 hour = 0, minute = 0, second = 0, millisecond = 0;
    ClockLib::GetTimeOfDay(&hour, &minute, &second, &millisecond);
    channel->PutDec(hour);
    channel->PutChar(':');
    channel->PutDec(minute);
    channel->PutChar(':');
    channel->PutDec(second);
    channel->PutChar('.');
    channel->PutDec(millisecond);
    channel->PutChar(' ');
}

// A small formatter that writes straight to the channel, so its text is not cut to a buffer's
// size. It knows %%, %c, %s, %d, %x, %ld, %lx, %lX and one digit from 1 to 8 before d, x or X. A
// format must keep to these: anything else takes no argument, and the conversions after it would
// then read the wrong ones.
void AviDscMon::Print(int prefixKind, int errorFlag, const char* format, ...) {
    CheckInit();
    // The channel is picked after CheckInit, since both pointers are null before the first Init.
    const MonCtrl* ch = errorFlag != 0 ? s_monErrId : s_monMsgId;
    if (s_bTimeStampFlg) PrintTimeStamp(ch);
    ch->PutTag();
    ch->PutStr(avi_prefix(prefixKind));
    if (format == nullptr) return;
    va_list values;
    va_start(values, format);
    for (const char* p = format; *p != '\0'; ++p) {
        // This handles a backslash and a letter as two characters in the text, not the newline
        // character the compiler makes of an escape. A backslash before any other character drops
        // both, and one at the very end is dropped alone.
        if (*p == '\\') {
            if (p[1] == 'n') MonLib::PutCrLf();  // also while the channel is off
            if (p[1] != '\0') ++p;
            continue;
        }
        if (*p != '%') {
            ch->PutChar(*p);
            continue;
        }
        char c = *++p;
        // Leaves the loop on a lone % at the end; going on would step past the ending zero.
        if (c == '\0') break;
        switch (c) {
        case '%': ch->PutChar('%'); break;
        case 'c': ch->PutChar(va_arg(values, int)); break;
        case 's': {
            const char* s = va_arg(values, const char*);
            ch->PutStr(s != nullptr ? s : "(null)");
            break;
        }
        // Taken as unsigned, so an int of -1 reaches PutDec as 4294967295.
        case 'd': ch->PutDec(va_arg(values, unsigned int)); break;
        case 'x': ch->PutHex(8, va_arg(values, unsigned int)); break;
        default:
            // The digit is the number of hexadecimal digits: %4x asks PutHex for 4, while plain %x
            // and %lx ask for 8. With %d the digit has no effect. A leading 0 is not accepted
            // here: %08lX prints "8lX" as plain text and takes no value.
            if (c == 'l' || (c >= '1' && c <= '8')) {
                char conv = p[1];
                if (conv == '\0') break;
                ++p;
                const bool wide = c == 'l';
                if (conv == 'd') {
                    // The argument must be read with the type the caller passed: long is wider
                    // than int on some hosts, and reading the wrong one would upset the arguments
                    // that follow.
                    ch->PutDec(static_cast<UInt32>(wide ? va_arg(values, unsigned long) : va_arg(values, unsigned int)));
                } else if (conv == 'x' || conv == 'X') {
                    UInt32 digits = wide ? 8 : static_cast<UInt32>(c - '0');
                    ch->PutHex(digits, static_cast<UInt32>(wide ? va_arg(values, unsigned long)
                                                                : va_arg(values, unsigned int)));
                }
                // any other character after the digit or "l": both are dropped
            }
            // "%X" and any other character: nothing printed, no value taken
            break;
        }
    }
    va_end(values);
}

void AviDscMon::PrintStart(int prefixKind, const char* name) { PrintStartEnd(prefixKind, name, " : START"); }
void AviDscMon::PrintEnd(int prefixKind, const char* name) { PrintStartEnd(prefixKind, name, " : END"); }

// Start and end marks go to the message channel, which Init leaves off, so they appear only once
// that channel is enabled.
void AviDscMon::PrintStartEnd(int prefixKind, const char* name, const char* what) {
    CheckInit();
    s_monMsgId->PutTag();
    s_monMsgId->PutStr(avi_prefix(prefixKind));
    s_monMsgId->PutStr(name != nullptr ? name : "");
    s_monMsgId->PutStr(what);
    s_monMsgId->PutCrLf();
}

// ---- texts of values ------------------------------------------------------------------------

const char* AviDscMon::GetTypeName(uint32_t type) {
    CheckInit();
    if (const char* name = avi_find_name(kAviTypeNames, type)) return name;
    std::snprintf(s_printBuffer, sizeof s_printBuffer, "Unknown type[%08lX]", static_cast<unsigned long>(type));
    return s_printBuffer;
}

const char* AviDscMon::GetCategoryName(uint32_t category) {
    CheckInit();
    if (const char* name = avi_find_name(kAviCategoryNames, category)) return name;
    std::snprintf(s_printBuffer, sizeof s_printBuffer, "Unknown category[%08lX]", static_cast<unsigned long>(category));
    return s_printBuffer;
}

// Unlike GetErrorName it gives null for an unknown code, and it neither starts the monitor nor
// touches the print buffer.
const char* AviDscMon::FindErrorName(uint32_t code) { return avi_find_name(kAviErrorNames, code); }

const char* AviDscMon::GetErrorName(uint32_t code) {
    CheckInit();
    if (const char* name = FindErrorName(code)) return name;
    std::snprintf(s_printBuffer, sizeof s_printBuffer, "Unknown Error[%08lX]", static_cast<unsigned long>(code));
    return s_printBuffer;
}

// ---- value printers ---------------------------------------------------------------------------

// The tag, the label (printed as it is: it never passes through the buffer) and the value
// text formatted into the print buffer (cut at its end).
void AviDscMon::PrintValue(const char* label, const char* format, ...) {
    CheckInit();
    va_list values;
    va_start(values, format);
    std::vsnprintf(s_printBuffer, sizeof s_printBuffer, format, values);
    va_end(values);
    s_monMsgId->PutTag();
    s_monMsgId->PutStr(label != nullptr ? label : "");
    s_monMsgId->PutStr(s_printBuffer);
}

// label "=[" name "]" LF; the name may be the print buffer's text, so it is printed, not copied.
void AviDscMon::PrintNamed(const char* label, const char* name) {
    CheckInit();
    s_monMsgId->PutTag();
    s_monMsgId->PutStr(label != nullptr ? label : "");
    s_monMsgId->PutStr("=[");
    s_monMsgId->PutStr(name != nullptr ? name : "");
    s_monMsgId->PutStr("]\n");
}

// An unknown value prints as "Unknown" without its number, here and in the two printers below, so
// use PrintHex where the number matters.
void AviDscMon::PrintRescueType(const char* label, uint32_t value) {
    const char* name = avi_find_name(kAviRescueTypeNames, value);
    PrintNamed(label, name != nullptr ? name : "Unknown");
}

void AviDscMon::PrintRescueInfo(const char* label, uint32_t value) {
    const char* name = avi_find_name(kAviRescueInfoNames, value);
    PrintNamed(label, name != nullptr ? name : "Unknown");
}

void AviDscMon::PrintSizeInfo(const char* label, uint32_t value) {
    const char* name = avi_find_name(kAviSizeInfoNames, value);
    PrintNamed(label, name != nullptr ? name : "Unknown");
}

void AviDscMon::PrintHexData(const char* label, uint32_t length, const uint8_t* bytes) {
    CheckInit();
    s_monMsgId->PutTag();
    s_monMsgId->PutStr(label != nullptr ? label : "");
    s_monMsgId->PutStr("=[0x");
    // With null bytes the loop does not run, whatever the length, and the line reads "=[0x]".
    for (uint32_t i = 0; bytes != nullptr && i < length; ++i) s_monMsgId->PutHex(2, bytes[i]);
    s_monMsgId->PutStr("]");
    s_monMsgId->PutCrLf();
}

void AviDscMon::PrintHex2(const char* label, unsigned long first, unsigned long second) {
    PrintValue(label, "=[0x%08lX 0x%08lX]\n", first, second);
}
// Eight digits is the least width, not the most: where long has 64 bits a larger value, such as
// the addresses PrintList passes, is printed in full.
void AviDscMon::PrintHex(const char* label, unsigned long value) { PrintValue(label, "=[0x%08lX]\n", value); }
void AviDscMon::PrintDec(const char* label, unsigned long value) { PrintValue(label, "=[%lu]\n", value); }
void AviDscMon::PrintBool(const char* label, bool flag) { PrintValue(label, "=[%s]\n", flag ? "true" : "false"); }

// Goes through PrintNamed and not PrintValue, so a long text is not cut at the print buffer's
// size.
void AviDscMon::PrintStr(const char* label, const char* text) { PrintNamed(label, text != nullptr ? text : ""); }

void AviDscMon::PrintDateTime(const char* label, const CS_AviDateTime& t) {
    PrintValue(label, "=[%04d/%02d/%02d %02d:%02d:%02d(%d)]\n", t.year, t.month, t.day, t.hour, t.minute, t.second,
               t.timeZone);
}

// Prints the tag and the label with no line end; PrintLine, which adds no tag of its own, can
// finish the line.
void AviDscMon::PrintLabel(const char* label) {
    CheckInit();
    s_monMsgId->PutTag();
    s_monMsgId->PutStr(label != nullptr ? label : "");
}

void AviDscMon::PrintLine(const char* text) {
    CheckInit();
    s_monMsgId->PutStr(text != nullptr ? text : "");
    s_monMsgId->PutCrLf();
}

// Uses the error channel, which Init turns on, so these reports appear while the message channel
// is still off. The name may lie in the shared print buffer, so it is printed at once.
void AviDscMon::PrintError(const char* label, uint32_t result, uint32_t line) {
    CheckInit();
    s_monErrId->PutTag();
    s_monErrId->PutStr(label != nullptr ? label : "");
    s_monErrId->PutStr(" Error=[");
    s_monErrId->PutStr(GetErrorName(result));
    s_monErrId->PutStr("]");
    s_monErrId->PutStr(" Line:");
    s_monErrId->PutDec(line);
    s_monErrId->PutCrLf();
}

// Formats first into a local array, then pads with blanks on the right to kDumpLabelWidth, so the
// values of a dump line up. Thanks to the local copy an argument may itself be an earlier label.
// The result is cut to 63 characters and lasts until the next call, so two labels cannot be used
// in one expression.
const char* AviDscMon::DumpLabel(const char* format, ...) {
    char name[sizeof s_labelBuffer];
    va_list values;
    va_start(values, format);
    std::vsnprintf(name, sizeof name, format, values);
    va_end(values);
    std::snprintf(s_labelBuffer, sizeof s_labelBuffer, "%-*s", kDumpLabelWidth, name);
    return s_labelBuffer;
}

// Counts from 1972-01-01 00:00:00, taking off whole years and then whole months. For example
// 5097600 seconds are 59 days: 1972 has 366, so the year stays; January takes 31 and leaves 28,
// less than February's 29, which gives 1972-02-29. The full 32-bit range ends in 2108, so the year
// loop stays short.
void AviDscMon::SecondsToDateTime(uint32_t seconds, CS_AviDateTime* time) {
    if (time == nullptr) return;
    static constexpr uint32_t kDaysOfMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t days = seconds / 86400;
    const uint32_t rest = seconds % 86400;
    uint32_t year = 1972;
    for (;;) {
        const uint32_t r = year % 400;
        // The Gregorian rule: a year divisible by 4 is a leap year unless it ends a century not
        // divisible by 400. 2000 has remainder 0 and is one; 2100 has remainder 100 and is not.
        const bool leap = year % 4 == 0 && r != 100 && r != 200 && r != 300;
        const uint32_t length = leap ? 366 : 365;
        if (days < length) break;
        days -= length;
        ++year;
    }
    const uint32_t r = year % 400;
    const bool leap = year % 4 == 0 && r != 100 && r != 200 && r != 300;
    uint32_t month = 0;
    // Stops at index 11: what is left after November belongs to December, and the index cannot run
    // past the table.
    for (; month < 11; ++month) {
        const uint32_t length = kDaysOfMonth[month] + (month == 1 && leap ? 1 : 0);
        if (days < length) break;
        days -= length;
    }
    // No zone is applied, so the fields show the seconds exactly as counted.
    time->timeZone = 0;
    time->year = static_cast<uint16_t>(year);
    time->month = static_cast<uint8_t>(month + 1);
    time->day = static_cast<uint8_t>(days + 1);
    time->hour = static_cast<uint8_t>(rest / 3600);
    // For a rest of 45296 seconds: 45296 / 3600 = 12 hours, 45296 / 60 = 754 and 754 % 60 = 34
    // minutes, 45296 % 60 = 56 seconds.
    time->minute = static_cast<uint8_t>(rest / 60 % 60);
    time->second = static_cast<uint8_t>(rest % 60);
}

// ---- the instance list ------------------------------------------------------------------------

void AviDscMon::Regist(AviCtrl* ctrl) {
    CheckInit();
    if (ctrl == nullptr || s_registCount >= kMaxInstances) return;
    if (s_registCount >= 1 && s_aviCtrlId[0] == ctrl) return;
    s_aviCtrlId[s_registCount++] = ctrl;
}

void AviDscMon::Unregist(AviCtrl* ctrl) {
    CheckInit();
    if (ctrl == nullptr) return;
    for (uint32_t i = 0; i < s_registCount; ++i) {
        if (s_aviCtrlId[i] != ctrl) continue;
        // Moves the later entries down one slot so that the used slots stay packed from 0 to
        // s_registCount - 1, as GetInstance and Dump expect. Of three entries, removing position 1
        // brings position 2 into its place. The last slot has no successor and is cleared
        // separately.
        for (uint32_t j = i; j + 1 < kMaxInstances; ++j) s_aviCtrlId[j] = s_aviCtrlId[j + 1];
        s_aviCtrlId[kMaxInstances - 1] = nullptr;
        --s_registCount;
        return;
    }
}

uint32_t AviDscMon::GetRegistCount() { return s_registCount; }
AviCtrl* AviDscMon::GetInstance(uint32_t position) {
    return position < s_registCount ? s_aviCtrlId[position] : nullptr;
}
// The selection is a position, not a pointer, and is checked against the count at each use: with
// an empty list this gives null.
AviCtrl* AviDscMon::GetCurrentInstance() { return GetInstance(s_currentId); }
uint32_t AviDscMon::GetCurrentId() { return s_currentId; }
// A position past the list is ignored and the earlier selection stays.
void AviDscMon::SelectInstance(uint32_t position) {
    if (position < s_registCount) s_currentId = position;
}

// ---- the console command ----------------------------------------------------------------------

bool AviDscMon::ReadDec(const char* word, int64_t min, int64_t max, int64_t* value) {
    if (word == nullptr || value == nullptr) return false;
    const char* p = word;
    // strtoll would also take leading blanks and a plus sign; these checks refuse them before it
    // runs.
    if (*p == '-') ++p;
    if (*p < '0' || *p > '9') return false;
    for (const char* q = p; *q != '\0'; ++q) {
        if (*q < '0' || *q > '9') return false;
    }
    // strtoll reports a number past its range only through errno and does not clear it on success,
    // so an older error would otherwise refuse a good word.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word, &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || v < min || v > max) return false;
    *value = v;
    return true;
}

bool AviDscMon::ReadHex(const char* word, uint64_t max, uint64_t* value) {
    if (word == nullptr || value == nullptr || *word == '\0') return false;
    uint64_t v = 0;
    for (const char* p = word; *p != '\0'; ++p) {
        const int d = avi_hex_digit(*p);
        // Testing before the multiplication keeps v from overflowing: once v exceeds max / 16, any
        // further digit must pass max. With max 7, "17" stops at its second digit, while "8"
        // passes here and is caught by the test after the loop.
        if (d < 0 || v > (max >> 4)) return false;  // another character, or past the bound
        v = v * 16 + static_cast<uint64_t>(d);
    }
    if (v > max) return false;
    *value = v;
    return true;
}

int AviDscMon::SetCmd(long argc, char** argv) {
    CheckInit();
    // Dropping the first word makes the subcommand's own name argv[0] in its handler, which is the
    // name handlers pass to ShowUsage.
    return MonLib::ExecSubCmd(s_subCmdTable, argc - 1, argv + 1);
}

// Finds the help text by the command's name, ignoring case, first in the main table and then in
// the CAM and DSC tables; the first match wins. A table that is not set is null and is skipped.
// The answer is 1, the same as for a command that ran, so handlers can return it directly.
int AviDscMon::ShowUsage(const char* name) {
    const MonCmdTbl* tables[3] = {s_subCmdTable, s_apiCmds != nullptr ? s_apiCmds->camTable : nullptr,
                                  s_apiCmds != nullptr ? s_apiCmds->dscTable : nullptr};
    MonLib::PutFewArgs();
    MonLib::PutCrLf();
    for (const MonCmdTbl* table : tables) {
        for (const MonCmdTbl* row = table; row != nullptr && row->name != nullptr; ++row) {
            if (name == nullptr || strcasecmp(row->name, name) != 0) continue;
            MonLib::PutStr(row->help);
            MonLib::PutCrLf();
            return 1;
        }
    }
    return 1;
}

void AviDscMon::SetFlashMon(MonCmdFunc flashCmd, AllLogFunc allLog) {
    s_flashCmd = flashCmd;
    s_allLog = allLog;
}
void AviDscMon::SetAcsrMon(MonCmdFunc acsrCmd) { s_acsrCmd = acsrCmd; }
// Only the pointer is kept, so the structure and its tables must outlive their use by the console;
// null switches the CAM and DSC commands off.
void AviDscMon::SetApiMon(const ApiCmds* cmds) { s_apiCmds = cmds; }

// The level word is read up to its first character that is no hexadecimal digit; a word
// that begins with none is no level.
int AviDscMon::SetLevelCmd(long argc, char** argv) {
    if (argc >= 2 && avi_hex_digit(argv[1][0]) >= 0) {
        uint32_t level = 0;
        for (const char* p = argv[1]; avi_hex_digit(*p) >= 0; ++p) level = level * 16 + static_cast<uint32_t>(avi_hex_digit(*p));
        s_monlevel = level;
        static const char* const kSet[] = {"SetMonLevel 0", "SetMonLevel 1", "SetMonLevel 2", "SetMonLevel 3",
                                           "SetMonLevel 4"};
        for (int bit = 0; bit < 5; ++bit)
            if (s_monlevel & (1u << bit)) PrintLine(kSet[bit]);
        return 1;
    }
    ShowUsage(argv[0]);
    // The initial level is 1 (error reports only); the help text marks 3 as its default.
    static const char* const kHelp[] = {"     0 : CS_DebugPrint OFF", "     1 : CS_DebugPrint0",
                                        "     3 : CS_DebugPrint0/1 [DEFAULT]", "     7 : CS_DebugPrint0/1/2",
                                        "     F : CS_DebugPrint0/1/2/3", "    1F : CS_DebugPrint0/1/2/3/4"};
    for (const char* line : kHelp) PrintLine(line);
    return 1;
}

// Sets the level of CS_AviLog, which is separate from s_monlevel. The word is read strictly here:
// any stray character or a value above 7 shows the usage and changes nothing.
int AviDscMon::SetDbgLevelCmd(long argc, char** argv) {
    uint64_t level = 0;
    if (argc != 2 || !ReadHex(argv[1], 7, &level)) return ShowUsage(argv[0]);
    CS_AviLog::SetLevel(static_cast<int32_t>(level));
    return 1;
}

void AviDscMon::PrintList() {
    PrintLine("---------------------------");
    PrintLine("Regist AviAcsrDsc List");
    PrintLine("---------------------------");
    PrintDec("  s_registCount", s_registCount);
    // Shows every slot, the empty ones as 0, while Dump goes only through the registered ones.
    for (uint32_t i = 0; i < kMaxInstances; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "  s_aviCtrlId[%ld]", static_cast<long>(i));
        PrintHex(label, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(s_aviCtrlId[i])));
    }
}

int AviDscMon::ListCmd(long, char**) {
    PrintList();
    return 1;
}

int AviDscMon::ChangeCmd(long argc, char** argv) {
    if (argc < 2) return ShowUsage(argv[0]);
    int64_t id = 0;
    // With an empty list the upper bound is -1, below the lower bound 0, so every number is
    // refused and nothing can be selected.
    if (argc != 2 || !ReadDec(argv[1], 0, s_registCount == 0 ? -1 : int64_t(s_registCount) - 1, &id)) {
        MonLib::PutStr(argv[1]);
        MonLib::PutStr(" : INVALID PARAM");
        MonLib::PutCrLf();
        return 1;
    }
    SelectInstance(static_cast<uint32_t>(id));
    // The reply goes to MonLib directly and not through the message channel, which PrintList below
    // uses.
    MonLib::PutStr("Instance Change OK : ");
    MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    PrintList();
    MonLib::PutCrLf();
    return 1;
}

void AviDscMon::Dump() {
    // Both hooks of the API table are optional: without them the dump still prints the version,
    // the count and a heading for each object.
    if (s_apiCmds != nullptr && s_apiCmds->mgrDump != nullptr) s_apiCmds->mgrDump();
    s_monMsgId->PutTag();
    s_monMsgId->PutCrLf();
    PrintLine("---------------------------");
    PrintLine("AVIndex Accesser DSC I/F");
    PrintLine("---------------------------");
    PrintDec("  version", kIfVersion);
    PrintDec("  s_registCount", s_registCount);
    for (uint32_t i = 0; i < s_registCount; ++i) {
        char heading[32];
        std::snprintf(heading, sizeof heading, "  --AviAcsrDsc[%lu]--", static_cast<unsigned long>(i));
        PrintLine(heading);
        if (s_apiCmds != nullptr && s_apiCmds->dumpInstance != nullptr) s_apiCmds->dumpInstance(s_aviCtrlId[i]);
    }
}

int AviDscMon::DumpCmd(long, char**) {
    Dump();
    return 1;
}

int AviDscMon::AllLogCmd(long argc, char** argv) {
    int64_t count = 0, dataFlag = 0;
    // Both numbers are required. The bound INT32_MAX keeps the casts below exact where long has 32
    // bits.
    if (argc != 3 || !ReadDec(argv[1], 0, INT32_MAX, &count) || !ReadDec(argv[2], 0, INT32_MAX, &dataFlag))
        return ShowUsage(argv[0]);
    // The dump comes before the log and is printed even when no log function is set.
    Dump();
    if (s_allLog != nullptr) s_allLog(static_cast<long>(count), static_cast<long>(dataFlag));
    return 1;
}

int AviDscMon::FlashCmd(long argc, char** argv) {
    if (s_flashCmd == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    // The arguments are passed on unchanged, with the subcommand's name still in argv[0]; CamCmd
    // and DscCmd drop that word because they look up a further table.
    return s_flashCmd(argc, argv);
}

int AviDscMon::AcsrCmd(long argc, char** argv) {
    if (s_acsrCmd == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    return s_acsrCmd(argc, argv);
}

int AviDscMon::CamCmd(long argc, char** argv) {
    if (s_apiCmds == nullptr || s_apiCmds->camTable == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    // Takes off one more word, so a handler in this table again sees its own name as argv[0].
    return MonLib::ExecSubCmd(s_apiCmds->camTable, argc - 1, argv + 1);
}

int AviDscMon::DscCmd(long argc, char** argv) {
    if (s_apiCmds == nullptr || s_apiCmds->dscTable == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    return MonLib::ExecSubCmd(s_apiCmds->dscTable, argc - 1, argv + 1);
}
