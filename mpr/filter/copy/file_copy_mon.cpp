// The channels of the FILERD, FILEBF and FILEWT consoles, built at program start.
#include "mpr/filter/copy/file_copy_mon.h"

#include <cstdint>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/copy/file_buffer_filter.h"
#include "mpr/filter/copy/file_reader_filter.h"
#include "mpr/filter/copy/file_writer_filter.h"

// Gives three consoles their print channels, their status line format and the commands that show a
// filter's state. Init passes a console's word, handler and channels to file_copy_register, which
// adds the command and the filter group and sets the enables. A typed command then goes through
// ExecCmd and a sub-command table to a handler. The handler prints through the static instance
// pointer, or prints a NULL line while no filter is set.
#define FILE_COPY_MON_DEFINE(Name, Tag)                                                                 \
    MonCtrl Name::m_monCmd(Tag, true);                                                                  \
    MonCtrl Name::m_monErr(Tag, false);                                                                 \
    MonCtrl Name::m_monMsg(Tag, false);                                                                 \
    MonCtrl Name::m_monDbg(Tag, false);                                                                 \
    MonFltTbl Name::m_fltdesc[4] = {                                                                    \
        {"ERR", Name::m_monErr.GetEnableFlag()}, {"MSG", Name::m_monMsg.GetEnableFlag()},              \
        {"DBG", Name::m_monDbg.GetEnableFlag()}, {nullptr, nullptr}};

// Within one file, static objects are initialised in the order of their definition. The macro
// therefore defines the channels before m_fltdesc, which calls GetEnableFlag on them.
FILE_COPY_MON_DEFINE(FileReaderMon, "FILERD")
FILE_COPY_MON_DEFINE(FileBufferMon, "FILEBF")
FILE_COPY_MON_DEFINE(FileWriterMon, "FILEWT")
#undef FILE_COPY_MON_DEFINE

void FileCopyStatusLines::Rule(const MonCtrl& mon, UInt32 width) {
    // A width of 0 leaves just the line end.
    for (UInt32 i = 0; i < width; ++i) mon.PutChar('-');
    mon.PutCrLf();
}

void FileCopyStatusLines::Heading(const MonCtrl& mon, const char* name) {
    Rule(mon);
    mon.PutStrLn(name);
}

// Prints the common left part of a member line and leaves the line open for the value.
static void file_copy_member_name(const MonCtrl& mon, const char* name) {
    mon.PutStr("   ");
    mon.PutStrWidth(name, 27);
}

void FileCopyStatusLines::Value(const MonCtrl& mon, const char* name, UInt32 value) {
    file_copy_member_name(mon, name);
    mon.PutStr(": 0x");
    mon.PutHexLn(8, value);
}

void FileCopyStatusLines::Value64(const MonCtrl& mon, const char* name, UInt64 value) {
    file_copy_member_name(mon, name);
    mon.PutStr(": 0x");
    // The high half goes first and both halves have eight digits, so 0x100000002 appears as
    // 0000000100000002. Without the fixed width the zeros between the halves would be lost.
    mon.PutHex(8, static_cast<UInt32>(value >> 32));
    mon.PutHexLn(8, static_cast<UInt32>(value));
}

void FileCopyStatusLines::Address(const MonCtrl& mon, const char* name, const void* address) {
    // Widening through uintptr_t gives addresses the same 16 digits whatever the pointer size.
    Value64(mon, name, reinterpret_cast<uintptr_t>(address));
}

void FileCopyStatusLines::Text(const MonCtrl& mon, const char* name, const char* text) {
    file_copy_member_name(mon, name);
    mon.PutStr(": ");
    mon.PutStrLn(text);
}

// ---- the consoles ---------------------------------------------------------------------------------

BaseFileBufferFilter* FileBufferMcmd::mp_fileBuffer = nullptr;
BaseFileReaderFilter* FileReaderMcmd::mp_fileReader = nullptr;
BaseFileWriterFilter* FileWriterMcmd::mp_fileWriter = nullptr;

// The tables are passed without a length and close with a null entry. The array bounds count that
// entry, so a new sub-command needs a larger bound here and in the class.
const MonCmdTbl FileBufferMcmd::m_cmdSubTbl[2] = {{"SHOW", &FileBufferMcmd::Show, "SHOW"}, {nullptr, nullptr, nullptr}};
const MonCmdTbl FileBufferMcmd::m_cmdSubTblShow[3] = {{"STATUS", &FileBufferMcmd::ShowStatus, "SHOW STATUS"},
                                                      {"FILEINFO", &FileBufferMcmd::ShowFileInfo, "SHOW FILE-INFO-TABLE"},
                                                      {nullptr, nullptr, nullptr}};
const MonCmdTbl FileReaderMcmd::m_cmdSubTbl[2] = {{"SHOW", &FileReaderMcmd::Show, "SHOW"}, {nullptr, nullptr, nullptr}};
const MonCmdTbl FileWriterMcmd::m_cmdSubTbl[2] = {{"SHOW", &FileWriterMcmd::Show, "SHOW"}, {nullptr, nullptr, nullptr}};

// The backup item whose bits enable the error, message and debug lines.
static constexpr UInt32 kFileCopyMonSwitchItem = 0x101FF00;

// The command is added once; the group at every start of the media core, whose console
// starts with no groups; the switches are read at every call.
static void file_copy_register(bool* added, const char* word, MonCmdFunc exec, MonFltTbl* group, MonCtrl& err,
                               MonCtrl& msg, MonCtrl& dbg) {
    // The flag belongs to the calling Init, so the three commands are tracked separately.
    if (!*added) {
        *added = true;
        MonLib::AddCmd(word, exec, word);
    }
    MonLib::AddFilterGroup(word, group);
    UInt8 bits = 1;
    // A failed read discards whatever is in bits and falls back to errors alone. A stored value of
    // 5, for example, enables errors and debug lines but no messages.
    if (BackupLib::GetEepData(kFileCopyMonSwitchItem, 1, &bits) != 0) bits = 1;
    err.SetEnable((bits & 1) != 0);
    msg.SetEnable((bits & 2) != 0);
    dbg.SetEnable((bits & 4) != 0);
}

void FileBufferMcmd::Init() {
    // Static, so that a later Init finds the command already added and renews just the group and
    // the enables.
    static bool s_added = false;
    file_copy_register(&s_added, "FILEBF", &FileBufferMcmd::ExecCmd, FileBufferMon::m_fltdesc, FileBufferMon::m_monErr,
                       FileBufferMon::m_monMsg, FileBufferMon::m_monDbg);
}
void FileReaderMcmd::Init() {
    static bool s_added = false;
    file_copy_register(&s_added, "FILERD", &FileReaderMcmd::ExecCmd, FileReaderMon::m_fltdesc, FileReaderMon::m_monErr,
                       FileReaderMon::m_monMsg, FileReaderMon::m_monDbg);
}
void FileWriterMcmd::Init() {
    static bool s_added = false;
    file_copy_register(&s_added, "FILEWT", &FileWriterMcmd::ExecCmd, FileWriterMon::m_fltdesc, FileWriterMon::m_monErr,
                       FileWriterMon::m_monMsg, FileWriterMon::m_monDbg);
}

// Drops the console's own word before the lookup. For "FILEBF SHOW STATUS", argc goes from 3 to 2
// here and to 1 in Show, which looks up STATUS.
int FileBufferMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
int FileReaderMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
int FileWriterMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }

int FileBufferMcmd::Show(long argc, char** argv) {
    // The sub-command's result is dropped; Show returns 1 in either case.
    MonLib::ExecSubCmd(m_cmdSubTblShow, argc - 1, argv + 1);
    return 1;
}

int FileBufferMcmd::ShowStatus(long, char**) {
    FileBufferMon::m_monCmd.PutStrLn("FILEBF SHOW STATUS : ");
    // The console can be used before a buffer filter exists or after it is gone, hence the null
    // test.
    if (mp_fileBuffer == nullptr) FileBufferMon::m_monCmd.Log(" FileBuffer Instance : NULL");
    else mp_fileBuffer->PrintStatus();
    return 1;
}

int FileBufferMcmd::ShowFileInfo(long, char**) {
    FileBufferMon::m_monCmd.PutStrLn("FILEBF SHOW FILEINFO : ");
    if (mp_fileBuffer == nullptr) {
        FileBufferMon::m_monCmd.Log(" FileBuffer Instance : NULL");
    } else {
        // The source table comes first, then the destination table.
        mp_fileBuffer->PrintFileInfoSrcTable();
        mp_fileBuffer->PrintFileInfoDstTable();
    }
    return 1;
}

// SHOW has no second table here: the handler ignores further words and prints the status directly.
int FileReaderMcmd::Show(long, char**) {
    FileReaderMon::m_monCmd.PutStrLn("FILERD SHOW : ");
    if (mp_fileReader == nullptr) FileReaderMon::m_monCmd.Log(" FileReader Instance : NULL");
    else mp_fileReader->PrintStatus();
    return 1;
}

// Works like the reader's SHOW, through the writer's instance pointer.
int FileWriterMcmd::Show(long, char**) {
    FileWriterMon::m_monCmd.PutStrLn("FILEWT SHOW : ");
    if (mp_fileWriter == nullptr) FileWriterMon::m_monCmd.Log(" FileWriter Instance : NULL");
    else mp_fileWriter->PrintStatus();
    return 1;
}
