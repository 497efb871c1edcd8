/*
 * Prints the writer's diagnostics on four switchable console channels, puts errors and traces into
 * the system log, and runs the "MOVW" console command. The trace functions fetch a channel, give
 * up if it is disabled, then print a header, their text and a line end. Name tables chosen by
 * object kind turn numbers into readable names, with hex for what they don't know. The channel
 * objects are shared static state made on first use, so tracing works before Init, which registers
 * them with the monitor and loads their saved switches. The console command can show the current
 * writer's status or send it a command.
 */
#include "mpr/filter/write/base/base_movie_writer_mon.h"

#include <cstring>
#include <strings.h>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/write/base/base_movie_writer_filter.h"
#include "mpr/utils/mpr_log.h"

// The console command's own output channel, apart from the four trace channels, so switching those
// off doesn't silence its replies.
MonCtrl* BaseMovieWriterMon::mp_monCmd = nullptr;
BaseMovieWriterMonCtrl* BaseMovieWriterMon::mp_monCtrl[kChannelNum] = {};
// Switches in force from a channel's creation until Init applies the saved bits: the first channel
// on, the other three off. The rows go by channel index, in the same order as m_fltDesc.
const BaseMovieWriterMon::DefaultRow BaseMovieWriterMon::monCtrlDefaultTable[kChannelNum] = {
    {"MOVW", true}, {"MOVW", false}, {"MOVW", false}, {"MOVW", false}};
// The flag pointers start null because the channel objects don't exist yet; CreateChannels fills
// them in. The extra row with a null name ends the list.
MonFltTbl BaseMovieWriterMon::m_fltDesc[kChannelNum + 1] = {
    {"ERR", nullptr}, {"MSG", nullptr}, {"DBG", nullptr}, {"FIO", nullptr}, {nullptr, nullptr}};

BaseMovieWriterMonCtrl::BaseMovieWriterMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
BaseMovieWriterMonCtrl::~BaseMovieWriterMonCtrl() = default;

namespace {

// A null name ends a table, not a zero value, since 0 is a real state such as MODE_STOP.
struct MovwName {
    UInt32 value;
    const char* name;
};

// The numbers repeat the filter's Command enum by hand, so a new command needs a row here too or
// it is traced as hex. Values are unique only within one object kind: 0x1001 is CMD_READY here but
// CMD_WRITE, CMD_REGISTER or CMD_OPEN_REC_FILE in the tables below.
const MovwName kMovwWriterCommands[] = {
    {0x1001, "CMD_READY"}, {0x1002, "CMD_CANCEL"}, {0x1003, "CMD_RUN"}, {0x1004, "CMD_STOP"},
    {0x1005, "CMD_FORCE_STOP"}, {0x1006, "CMD_NOTIFY_REC_REMAIN"}, {0x3001, "LOCAL_CMD_TERMINATE"},
    {0x4101, "LOCAL_EVT_COMPLETE_RECORDING_UNIT"}, {0x4201, "LOCAL_EVT_WRITE_SUCCESS"},
    {0x4202, "LOCAL_EVT_WRITE_PAUSE"}, {0x4203, "LOCAL_EVT_WRITE_PAUSE_RELEASE"},
    {0x4204, "LOCAL_EVT_WRITE_RECORDING_UNIT_ERROR"}, {0x4301, "LOCAL_EVT_REGISTER_AVI_THUMBNAIL_SUCCESS"},
    {0x4302, "LOCAL_EVT_REGISTER_AVI_THUMBNAIL_ERROR"}, {0, nullptr}};
const MovwName kMovwWriterStates[] = {{0, "MODE_STOP"}, {1, "MODE_READY"}, {2, "MODE_RUN"},
                                      {3, "MODE_WAIT_WRITE_STOP"}, {4, "MODE_INTERNAL_STOP"},
                                      {5, "MODE_TERMINATE"}, {0, nullptr}};
const MovwName kMovwWriterEvents[] = {{0x2001, "EVT_ERROR"}, {0x2002, "EVT_WRITE_START_FIRST_RECORDING_UNIT"},
                                      {0x2003, "EVT_WRITE_END_LAST_RECORDING_UNIT"},
                                      {0x2004, "EVT_REGIST_END_CONTENT_INFO"}, {0x2005, "EVT_REC_REMAIN"},
                                      {0, nullptr}};
const MovwName kMovwWruCommands[] = {{0x1001, "CMD_WRITE"}, {0x1002, "CMD_WRITE_PAUSE"},
                                     {0x1003, "CMD_WRITE_PAUSE_RELEASE"}, {0x3001, "LOCAL_CMD_TERMINATE"},
                                     {0, nullptr}};
const MovwName kMovwWruStates[] = {{0, "MODE_STOP"}, {1, "MODE_WRITE"}, {2, "MODE_WRITE_PAUSE"},
                                   {3, "MODE_TERMINATE"}, {0, nullptr}};
const MovwName kMovwRatCommands[] = {{0x1001, "CMD_REGISTER"}, {0x3001, "LOCAL_CMD_TERMINATE"}, {0, nullptr}};
const MovwName kMovwRatStates[] = {{0, "MODE_STOP"}, {1, "MODE_REGISTER"}, {2, "MODE_TERMINATE"}, {0, nullptr}};
const MovwName kMovwFcCommands[] = {{0x1001, "CMD_OPEN_REC_FILE"}, {0x1002, "CMD_CHANGE_REC_FILE"},
                                    {0x3001, "LOCAL_CMD_TERMINATE"}, {0, nullptr}};
const MovwName kMovwFcStates[] = {{0, "STATE_STOP"}, {1, "STATE_RUN"}, {2, "STATE_TERMINATE"}, {0, nullptr}};

// Rows by object kind: commands, states, events.
const MovwName* const kMovwNames[4][3] = {
    {kMovwWriterCommands, kMovwWriterStates, kMovwWriterEvents},
    {kMovwWruCommands, kMovwWruStates, nullptr},
    {kMovwRatCommands, kMovwRatStates, nullptr},
    {kMovwFcCommands, kMovwFcStates, nullptr},
};

// Returns null for an unknown kind, a kind without a table in that column, or an unlisted value;
// PutName then prints the number. The column isn't checked, so callers must pass 0 to 2.
const char* movw_lookup(UInt32 kind, int column, UInt32 value) {
    if (kind > 3 || kMovwNames[kind][column] == nullptr) return nullptr;
    for (const MovwName* row = kMovwNames[kind][column]; row->name != nullptr; ++row)
        if (row->value == value) return row->name;
    return nullptr;
}

// Indexed by kind, in the same order as the rows of kMovwNames. The texts are padded to equal
// width so that trace lines stay aligned.
const char* const kMovwKindText[] = {"[FLT]", "[WRU]", "[RAT]", "[FC ]"};
const char* const kMovwFormatText[] = {"[BASE ]", "[DVD  ]", "[M2PS ]", "[AVCHD]", "[MP4  ]"};

// Keeps error lines short: "mpr/utils/a.cpp" becomes "a.cpp", and a path without a slash is
// returned whole. The result points into the argument, so nothing has to be freed.
const char* movw_base_name(const char* file) {
    const char* slash = std::strrchr(file, '/');
    return slash != nullptr ? slash + 1 : file;
}

}  // namespace

// May be called repeatedly: existing objects are kept, and only missing ones are made. Init,
// Channel and the console command call it, so none of them depends on another having run first.
void BaseMovieWriterMon::CreateChannels() {
    if (mp_monCmd == nullptr) mp_monCmd = new MonCtrl("MOVW", true);
    for (UInt32 i = 0; i < kChannelNum; ++i) {
        if (mp_monCtrl[i] == nullptr)
            mp_monCtrl[i] = new BaseMovieWriterMonCtrl(monCtrlDefaultTable[i].tag, monCtrlDefaultTable[i].enable);
        m_fltDesc[i].flag = mp_monCtrl[i]->GetEnableFlag();
    }
}

// The channels must exist before AddFilterGroup, because creating them fills in the flag pointers
// of the table passed there.
void BaseMovieWriterMon::Init() {
    MonLib::AddCmd("MOVW", &BaseMovieWriterMcmd::ExecCmd, "MOVW");
    CreateChannels();
    MonLib::AddFilterGroup("MOVW", m_fltDesc);
    UInt8 bits = 1;
    // A failed read may have touched the byte, so the default is set again: errors on, the rest
    // off.
    if (BackupLib::GetEepData(kLogItem, 1, &bits) != 0) bits = 1;
    // Bit i switches channel i, overriding the default table. For example, 0x05 turns channels 0
    // and 2 on and 1 and 3 off.
    for (UInt32 i = 0; i < kChannelNum; ++i) mp_monCtrl[i]->SetEnable((bits >> i) & 1);
}

// Unlike Channel, this creates nothing: a channel not made yet, or an index out of range, counts
// as disabled.
bool BaseMovieWriterMon::GetEnable(UInt32 channel) {
    return channel < kChannelNum && mp_monCtrl[channel] != nullptr && mp_monCtrl[channel]->GetEnable();
}

// Never returns null, which lets the trace functions use the result unchecked. An index out of
// range falls back to the error channel.
const MonCtrl* BaseMovieWriterMon::Channel(UInt32 channel) {
    CreateChannels();
    return channel < kChannelNum ? mp_monCtrl[channel] : mp_monCtrl[CH_ERR];
}

const char* BaseMovieWriterMon::CommandName(UInt32 kind, UInt32 command) { return movw_lookup(kind, 0, command); }
const char* BaseMovieWriterMon::StateName(UInt32 kind, UInt32 state) { return movw_lookup(kind, 1, state); }
const char* BaseMovieWriterMon::EventName(UInt32 kind, UInt32 event) { return movw_lookup(kind, 2, event); }

// Starts a line without ending it; the caller adds its text and the line end. Values beyond the
// tables print question marks instead of indexing past the arrays.
void BaseMovieWriterMon::PutHeader(const MonCtrl* channel, UInt32 kind, UInt32 format) {
    channel->PutTag();
    channel->PutStr(kind < 4 ? kMovwKindText[kind] : "[???]");
    channel->PutStr(format < 5 ? kMovwFormatText[format] : "[?????]");
}

void BaseMovieWriterMon::PutName(const MonCtrl* channel, const char* name, UInt32 value) {
    if (name != nullptr) {
        channel->PutStr(name);
    } else {
        channel->PutStr("0x");
        channel->PutHex(8, value);
    }
}

// The two spaces after "In" make the signature start in the same column as after "Out" in
// TraceFunctionOut.
void BaseMovieWriterMon::TraceFunctionIn(UInt32 kind, UInt32 format, const char* signature) {
    const MonCtrl* c = Channel(CH_FIO);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Function] In  ");
    c->PutStr(signature);
    c->PutCrLf();
}

void BaseMovieWriterMon::TraceFunctionOut(UInt32 kind, UInt32 format, const char* signature, UInt32 result) {
    const MonCtrl* c = Channel(CH_FIO);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Function] Out ");
    c->PutStr(signature);
    c->PutStr(" ret = 0x");
    c->PutHex(8, result);
    c->PutCrLf();
}

void BaseMovieWriterMon::TraceCommandControl(UInt32 kind, UInt32 format, UInt32 command) {
    const MonCtrl* c = Channel(CH_MSG);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Command] Control ");
    PutName(c, CommandName(kind, command), command);
    c->PutCrLf();
}

void BaseMovieWriterMon::TraceCommandReceive(UInt32 kind, UInt32 format, UInt32 command) {
    const MonCtrl* c = Channel(CH_MSG);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Command] Receive ");
    PutName(c, CommandName(kind, command), command);
    c->PutCrLf();
}

// Adds the command's result to the line, which the Control and Receive traces don't have.
void BaseMovieWriterMon::TraceCommandCallback(UInt32 kind, UInt32 format, UInt32 command, UInt32 result) {
    const MonCtrl* c = Channel(CH_MSG);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Command] Callback of ");
    PutName(c, CommandName(kind, command), command);
    c->PutStr(" 0x");
    c->PutHex(8, result);
    c->PutCrLf();
}

// Only the writer filter has an event table, so an event of another kind is printed as hex.
void BaseMovieWriterMon::TraceEvent(UInt32 kind, UInt32 format, UInt32 event) {
    const MonCtrl* c = Channel(CH_MSG);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Event] Notify ");
    PutName(c, EventName(kind, event), event);
    c->PutCrLf();
}

// Gives a line such as "[State] MODE_READY -> MODE_RUN"; old and new state are looked up
// separately, so one may be a name and the other hex.
void BaseMovieWriterMon::TraceState(UInt32 kind, UInt32 format, UInt32 oldState, UInt32 newState) {
    const MonCtrl* c = Channel(CH_DBG);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[State] ");
    PutName(c, StateName(kind, oldState), oldState);
    c->PutStr(" -> ");
    PutName(c, StateName(kind, newState), newState);
    c->PutCrLf();
}

// The label is printed as it stands with the old value right behind it, so it must bring its own
// separator. The values are decimal and have no name table.
void BaseMovieWriterMon::TraceRequestState(UInt32 kind, UInt32 format, const char* label, UInt32 oldValue,
                                           UInt32 newValue) {
    const MonCtrl* c = Channel(CH_DBG);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr(label);
    c->PutDec(oldValue);
    c->PutStr(" -> ");
    c->PutDec(newValue);
    c->PutCrLf();
}

// The message may be null, and the code then follows "[Error]" directly. A full line ends like
// "0x56000303 a.cpp(120)", with the directories cut from the file name.
void BaseMovieWriterMon::TraceError(UInt32 kind, UInt32 format, const char* message, UInt32 code, const char* file,
                                    int line) {
    const MonCtrl* c = Channel(CH_ERR);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr("[Error] ");
    if (message != nullptr) {
        c->PutStr(message);
        c->PutStr(" ");
    }
    c->PutStr("0x");
    c->PutHex(8, code);
    c->PutStr(" ");
    c->PutStr(movw_base_name(file));
    c->PutStr("(");
    c->PutDec(static_cast<UInt32>(line));
    c->PutStr(")");
    c->PutCrLf();
}

void BaseMovieWriterMon::TraceText(UInt32 channel, UInt32 kind, UInt32 format, const char* text) {
    const MonCtrl* c = Channel(channel);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr(text);
    c->PutCrLf();
}

void BaseMovieWriterMon::TraceDec(UInt32 channel, UInt32 kind, UInt32 format, const char* text, UInt32 value) {
    const MonCtrl* c = Channel(channel);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr(text);
    c->PutDec(value);
    c->PutCrLf();
}

// Prints eight digits without a "0x"; a caller who wants the prefix puts it in the text.
void BaseMovieWriterMon::TraceHex(UInt32 channel, UInt32 kind, UInt32 format, const char* text, UInt32 value) {
    const MonCtrl* c = Channel(channel);
    if (!c->GetEnable()) return;
    PutHeader(c, kind, format);
    c->PutStr(text);
    c->PutHex(8, value);
    c->PutCrLf();
}

// Goes to the system log whatever the console switches say. Only the low 16 bits of value1 are
// kept, while value2 is kept whole as two halves: 0x56000303 is stored as 0x5600 and 0x0303.
void BaseMovieWriterMon::LogTrace(UInt32 code, UInt32 value1, UInt32 value2) {
    log::Put(2, kLogMain, code, value1 & 0xFFFF, value2 >> 16, value2 & 0xFFFF);
}

// Splits the code into halves like LogTrace and also ignores the console switches. The line number
// is cut to 16 bits, so 70000 would be logged as 4464.
void BaseMovieWriterMon::LogError(UInt32 site, UInt32 code, int line) {
    log::Put(16, kLogMain, site, code >> 16, code & 0xFFFF, static_cast<UInt32>(line) & 0xFFFF);
}

// ---- the "MOVW" console command -----------------------------------------------------------------

BaseMovieWriterFilter* BaseMovieWriterMcmd::mp_movieWriter = nullptr;

// The row of nulls ends the table, so new subcommands go above it.
const MonCmdTbl BaseMovieWriterMcmd::m_cmdSubTbl[] = {
    {"SHOW", &BaseMovieWriterMcmd::Show, "SHOW INFO"},
    {"DEBUG", &BaseMovieWriterMcmd::Debug, "DEBUG SUB COMMANDS"},
    {nullptr, nullptr, nullptr}};
const MonCmdTbl BaseMovieWriterMcmd::m_cmdSubTblDebug[] = {
    {"CONTROL", &BaseMovieWriterMcmd::DebugControl,
     "CONTROL CMD_XXX [READY/CANCEL/RUN/STOP/FORCE_STOP/NOTIFY_REC_REMAIN]"},
    {nullptr, nullptr, nullptr}};

// The channels are made first because the handlers below use mp_monCmd without a null check.
// Dropping the first argument puts the subcommand's word at the front for the table search.
int BaseMovieWriterMcmd::ExecCmd(long argc, char** argv) {
    BaseMovieWriterMon::CreateChannels();
    return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1);
}

// A missing writer is reported as text and still returns 1, as it is a valid answer to the
// question.
int BaseMovieWriterMcmd::Show(long, char**) {
    const MonCtrl* out = BaseMovieWriterMon::mp_monCmd;
    out->PutStr("MOVW SHOW : ");
    out->PutCrLf();
    if (mp_movieWriter != nullptr) {
        mp_movieWriter->PrintStatus();
    } else {
        out->PutStr(" MovieWriter Instance : NULL");
        out->PutCrLf();
    }
    return 1;
}

// Shifts the arguments once more, so DebugControl finds its own word in argv[0] and the command
// word in argv[1].
int BaseMovieWriterMcmd::Debug(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTblDebug, argc - 1, argv + 1); }

int BaseMovieWriterMcmd::DebugControl(long argc, char** argv) {
    const MonCtrl* out = BaseMovieWriterMon::mp_monCmd;
    out->PutStr("MOVW DEBUG CONTROL : ");
    out->PutCrLf();
    // Without this check, argv[1] below would be read although no command word was given.
    if (argc < 2) {
        out->PutFewArgs();
        out->PutCrLf();
        return 0;
    }
    if (mp_movieWriter == nullptr) {
        out->PutStr(" MovieWriter Instance : NULL");
        out->PutCrLf();
        return 1;
    }
    // The order must follow the Command enum, as the index is added to 0x1001: STOP is index 3 and
    // gives 0x1004, CMD_STOP; REMAIN is index 5 and gives 0x1006, CMD_NOTIFY_REC_REMAIN.
    static const char* const kWords[] = {"READY", "CANCEL", "RUN", "STOP", "FSTOP", "REMAIN"};
    // No command has the value 0, so it marks a word that matched nothing. The comparison ignores
    // case.
    UInt32 command = 0;
    for (UInt32 i = 0; i < 6; ++i)
        if (strcasecmp(argv[1], kWords[i]) == 0) command = 0x1001 + i;
    if (command == 0) {
        out->PutStr(" MOVW DEBUG CONTROL [READY / CANCEL / RUN / STOP / FSTOP / REMAIN]");
        out->PutCrLf();
        return 0;
    }
    // This drives the live writer, so a command typed here affects a running recording. A nonzero
    // result is printed in hex, and the console command then returns 0.
    UInt32 rc = mp_movieWriter->Control(command);
    if (rc == 0) return 1;
    out->PutTag();
    out->PutStr(" CONTROL ERROR. ");
    out->PutHex(8, rc);
    out->PutCrLf();
    return 0;
}
