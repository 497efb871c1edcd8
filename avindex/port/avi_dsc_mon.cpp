// The AV-index trace printer and the "AVI" console command.
#include "avindex/port/avi_dsc_mon.h"

#include <cstdarg>
#include <cstring>

#include "mpr/utils/mon_ctrl.h"

const char AviDscMon::s_cmdName[4] = "AVI";
const char AviDscMon::s_cmdHelpMsg[] = "AVI Monitor Command";
uint32_t AviDscMon::s_monlevel = 1;
uint32_t AviDscMon::s_state = 0;
MonCtrl* AviDscMon::s_monErrId = nullptr;
MonCtrl* AviDscMon::s_monMsgId = nullptr;
MonFltTbl AviDscMon::s_monFilter[3] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
MonCmdFunc AviDscMon::s_flashCmd = nullptr;
MonCmdFunc AviDscMon::s_acsrCmd = nullptr;
AviDscMon::AllLogFunc AviDscMon::s_allLog = nullptr;
const AviDscMon::ApiCmds* AviDscMon::s_apiCmds = nullptr;

const MonCmdTbl AviDscMon::s_subCmdTable[] = {
    {"SetLevel", AviDscMon::SetLevelCmd, "SetLevel [0/1/3/7/F/1F]"},
    {"SetDbgLevel", AviDscMon::SetDbgLevelCmd, "SetDbgLevel [0-7]"},
    {"List", AviDscMon::ListCmd, "Instance List"},
    {"Change", AviDscMon::ChangeCmd, "Instance Change [ID]"},
    {"Dump", AviDscMon::DumpCmd, "Dump"},
    {"AllLog", AviDscMon::AllLogCmd, "AllLog [cont(756)] [dataflg(1)]"},
    {"FLASH", AviDscMon::FlashCmd, "CS_FlashAcsr Commands"},
    {"AVI", AviDscMon::AcsrCmd, "CS_AviAcsr Commands"},
    {"CAM", AviDscMon::CamCmd, "CAM API Test Commands"},
    {"DSC", AviDscMon::DscCmd, "DSC API Test Commands"},
    {nullptr, nullptr, nullptr},
};

namespace {

const char* avi_prefix(int kind) {
    if (kind == AviDscMon::kPrefixDscIf) return "[DSC IF] ";
    if (kind == AviDscMon::kPrefixNone) return "";
    return "         ";
}

// Hexadecimal digits up to the first other character.
uint32_t avi_read_hex(const char* text) {
    uint32_t v = 0;
    for (; *text; ++text) {
        char c = *text;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) break;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

long avi_read_dec(const char* text) {
    long v = 0;
    bool negative = *text == '-';
    if (negative) ++text;
    for (; *text >= '0' && *text <= '9'; ++text) v = v * 10 + (*text - '0');
    return negative ? -v : v;
}

}  // namespace

void AviDscMon::Init() {
    if (s_state != 0) return;
    s_state = 1;
    s_monErrId = new MonCtrl(s_cmdName, true);
    s_monMsgId = new MonCtrl(s_cmdName, false);
    s_monlevel = 1;
    s_monFilter[0] = {"ERR", s_monErrId->GetEnableFlag()};
    s_monFilter[1] = {"MSG", s_monMsgId->GetEnableFlag()};
    MonLib::AddFilterGroup(s_cmdName, s_monFilter);
    MonLib::AddCmd(s_cmdName, AviDscMon::SetCmd, s_cmdHelpMsg);
}

void AviDscMon::RegisterFilterGroup() {
    CheckInit();
    MonLib::AddFilterGroup(s_cmdName, s_monFilter);
}

int AviDscMon::CheckInit() {
    if (s_state != 1) Init();
    return 1;
}

uint32_t AviDscMon::GetMonLevel() { return s_monlevel; }
void AviDscMon::SetMonLevel(uint32_t mask) { s_monlevel = mask; }

void AviDscMon::Print(int prefixKind, int errorFlag, const char* format, ...) {
    CheckInit();
    const MonCtrl* ch = errorFlag != 0 ? s_monErrId : s_monMsgId;
    ch->PutTag();
    ch->PutStr(avi_prefix(prefixKind));
    if (format == nullptr) return;
    va_list values;
    va_start(values, format);
    for (const char* p = format; *p != '\0'; ++p) {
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
        if (c == '\0') break;
        switch (c) {
        case '%': ch->PutChar('%'); break;
        case 'c': ch->PutChar(va_arg(values, int)); break;
        case 's': {
            const char* s = va_arg(values, const char*);
            ch->PutStr(s != nullptr ? s : "(null)");
            break;
        }
        case 'd': ch->PutDec(va_arg(values, unsigned int)); break;
        case 'x': ch->PutHex(8, va_arg(values, unsigned int)); break;
        default:
            if (c == 'l' || (c >= '1' && c <= '8')) {
                char conv = p[1];
                if (conv == '\0') break;
                ++p;
                const bool wide = c == 'l';
                if (conv == 'd') {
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

void AviDscMon::PrintStartEnd(int prefixKind, const char* name, const char* what) {
    CheckInit();
    s_monMsgId->PutTag();
    s_monMsgId->PutStr(avi_prefix(prefixKind));
    s_monMsgId->PutStr(name != nullptr ? name : "");
    s_monMsgId->PutStr(what);
    s_monMsgId->PutCrLf();
}

void AviDscMon::PrintLine(const char* text) {
    CheckInit();
    s_monMsgId->PutStr(text != nullptr ? text : "");
    s_monMsgId->PutCrLf();
}

int AviDscMon::SetCmd(long argc, char** argv) {
    CheckInit();
    return MonLib::ExecSubCmd(s_subCmdTable, argc - 1, argv + 1);
}

void AviDscMon::SetFlashMon(MonCmdFunc flashCmd, AllLogFunc allLog) {
    s_flashCmd = flashCmd;
    s_allLog = allLog;
}

void AviDscMon::ShowUsage(const char* name) {
    for (const MonCmdTbl* row = s_subCmdTable; row->name != nullptr; ++row) {
        if (strcasecmp(row->name, name) != 0) continue;
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        MonLib::PutStr(row->help);
        MonLib::PutCrLf();
        return;
    }
}

int AviDscMon::SetLevelCmd(long argc, char** argv) {
    if (argc >= 2) {
        s_monlevel = avi_read_hex(argv[1]);
        static const char* const kSet[] = {"SetMonLevel 0", "SetMonLevel 1", "SetMonLevel 2", "SetMonLevel 3",
                                           "SetMonLevel 4"};
        for (int bit = 0; bit < 5; ++bit)
            if (s_monlevel & (1u << bit)) PrintLine(kSet[bit]);
        return 1;
    }
    ShowUsage(argv[0]);
    static const char* const kHelp[] = {"     0 : CS_DebugPrint OFF", "     1 : CS_DebugPrint0",
                                        "     3 : CS_DebugPrint0/1 [DEFAULT]", "     7 : CS_DebugPrint0/1/2",
                                        "     F : CS_DebugPrint0/1/2/3", "    1F : CS_DebugPrint0/1/2/3/4"};
    for (const char* line : kHelp) PrintLine(line);
    return 1;
}

int AviDscMon::AllLogCmd(long argc, char** argv) {
    if (argc != 3) {
        ShowUsage(argv[0]);
        return 1;
    }
    if (s_apiCmds != nullptr && s_apiCmds->dump != nullptr) s_apiCmds->dump(1, argv);
    if (s_allLog != nullptr) s_allLog(avi_read_dec(argv[1]), avi_read_dec(argv[2]));
    return 1;
}

int AviDscMon::FlashCmd(long argc, char** argv) {
    if (s_flashCmd == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    return s_flashCmd(argc, argv);
}

void AviDscMon::SetAcsrMon(MonCmdFunc acsrCmd) { s_acsrCmd = acsrCmd; }

int AviDscMon::AcsrCmd(long argc, char** argv) {
    if (s_acsrCmd == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    return s_acsrCmd(argc, argv);
}

void AviDscMon::SetApiMon(const ApiCmds* cmds) { s_apiCmds = cmds; }

int AviDscMon::ApiRow(MonCmdFunc ApiCmds::*row, long argc, char** argv) {
    if (s_apiCmds == nullptr || s_apiCmds->*row == nullptr) {
        MonLib::PutStr("???\r\n");
        return 0;
    }
    return (s_apiCmds->*row)(argc, argv);
}

int AviDscMon::SetDbgLevelCmd(long argc, char** argv) {
    if (argc < 2 || avi_read_hex(argv[1]) > 7) {
        ShowUsage(argv[0]);
        return 1;
    }
    return ApiRow(&ApiCmds::setDbgLevel, argc, argv);
}
int AviDscMon::ListCmd(long argc, char** argv) { return ApiRow(&ApiCmds::list, argc, argv); }
int AviDscMon::ChangeCmd(long argc, char** argv) {
    if (argc < 2) {
        ShowUsage(argv[0]);
        return 1;
    }
    return ApiRow(&ApiCmds::change, argc, argv);
}
int AviDscMon::DumpCmd(long argc, char** argv) { return ApiRow(&ApiCmds::dump, argc, argv); }
int AviDscMon::CamCmd(long argc, char** argv) { return ApiRow(&ApiCmds::cam, argc - 1, argv + 1); }
int AviDscMon::DscCmd(long argc, char** argv) { return ApiRow(&ApiCmds::dsc, argc - 1, argv + 1); }
