/*
 * Connects the console to the AVCHD reader: it registers one command with three subcommands and
 * decides which print channels are on. Init turns a stored level into channel switches through
 * SetLevel, then registers the filter group and the command. A typed command reaches
 * ExecCmdHdAvcRead, which dispatches on its next word through the subcommand table. The handlers
 * find the reader through the shared mp_reader pointer and must cope with it being null.
 */
#include "mpr/filter/read/hdavc/hdavc_reader_mcmd.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/read/hdavc/hdavc_reader_filter.h"

HdAvcReaderFilter* volatile HdAvcReaderMcmd::mp_reader = nullptr;
const char* const HdAvcReaderMcmd::m_strHdAvcReader = "HDAVCR";
const char* const HdAvcReaderMcmd::m_strHdAvcReaderHeader = "[HDAVCR]";
// Errors print until the console's start-up sets the level.
MonCtrl HdAvcReaderMcmd::m_msg("HDAVCR", false);
MonCtrl HdAvcReaderMcmd::m_err("HDAVCR", true);
MonCtrl HdAvcReaderMcmd::m_funcInOut("HDAVCR", false);
MonCtrl HdAvcReaderMcmd::m_buffer("HDAVCR", false);
MonCtrl HdAvcReaderMcmd::m_time("HDAVCR", false);
const MonCmdTbl HdAvcReaderMcmd::m_cmdSubTableHdAvcRead[4] = {
    {"INFO", &HdAvcReaderMcmd::Info, "Display HdAvc Reader Information"},
    {"STRMADR", &HdAvcReaderMcmd::StreamAddress, "Show StreamAddressList Usage"},
    {"DMXINFO", &HdAvcReaderMcmd::DmxInfo, "Show DmxInfoList Usage"},
    {nullptr, nullptr, nullptr}};
// MESSAGE and INFO both take the flag of m_msg, so the two names stand for one channel.
MonFltTbl HdAvcReaderMcmd::m_hdAvcReaderFilter[7] = {{"MESSAGE", HdAvcReaderMcmd::m_msg.GetEnableFlag()},
                                                     {"ERROR", HdAvcReaderMcmd::m_err.GetEnableFlag()},
                                                     {"FUNCINOUT", HdAvcReaderMcmd::m_funcInOut.GetEnableFlag()},
                                                     {"INFO", HdAvcReaderMcmd::m_msg.GetEnableFlag()},
                                                     {"BUFFER", HdAvcReaderMcmd::m_buffer.GetEnableFlag()},
                                                     {"TIME", HdAvcReaderMcmd::m_time.GetEnableFlag()},
                                                     {nullptr, nullptr}};

void HdAvcReaderMcmd::SetLevel(int level) {
    // Outside 1 to 4 this is false and every channel goes off, so level 5 silences the reader just
    // as level 0 does.
    const bool on = level >= 1 && level <= 4;
    m_err.SetEnable(on);
    m_msg.SetEnable(on && level >= 2);
    m_buffer.SetEnable(on && level >= 3);
    m_funcInOut.SetEnable(level == 4);
    m_time.SetEnable(m_buffer.GetEnable());
}

void HdAvcReaderMcmd::Init() {
    UInt8 level = 0;
    const UInt32 rc = BackupLib::GetEepData(kLevelItem, 1, &level);
    // A failed read counts as level 0, which also turns off the error channel that was on until
    // here.
    SetLevel(rc == 0 ? level : 0);
    MonLib::AddFilterGroup(m_strHdAvcReader, m_hdAvcReaderFilter);
    MonLib::AddCmd(m_strHdAvcReader, &HdAvcReaderMcmd::ExecCmdHdAvcRead, "HdAvcReaderFilter MONITER COMMAND");
}

int HdAvcReaderMcmd::ExecCmdHdAvcRead(long argc, char** argv) {
    // Drops the command's own word, so the subcommand name comes first in what the table lookup
    // receives.
    return MonLib::ExecSubCmd(m_cmdSubTableHdAvcRead, argc - 1, argv + 1);
}

void HdAvcReaderMcmd::Title(const MonCtrl& channel, const char* title) {
    constexpr size_t kWidth = 58;
    channel.PutStr("-- ");
    channel.PutStr(title);
    const size_t n = std::strlen(title);
    // The prefix, the title and one space take n + 4 columns and dashes fill up to 58: a
    // 22-character title gets 32 of them. At 54 only the space is added.
    if (n < 55) {
        channel.PutStr(" ");
        for (size_t i = n + 4; i < kWidth; ++i) channel.PutStr("-");
    }
    channel.PutStr("\r\n");
}

int HdAvcReaderMcmd::Info(long, char**) {
    HdAvcReaderFilter* reader = mp_reader;
    MonLib::PutStr("BaseMovieReaderFilter Info");
    MonLib::PutCrLf();
    MonLib::PutStr("------------------------------------------------------------");
    MonLib::PutCrLf();
    if (reader == nullptr) return 1;
    const bool on = m_msg.GetEnable();
    // Dump prints on the message channel, so it is forced on for the call and then put back as the
    // level had set it.
    m_msg.SetEnable(true);
    reader->Dump();
    m_msg.SetEnable(on);
    return 1;
}

namespace {

int usage(const char* label, bool known, UInt32 held, UInt32 capacity) {
    if (!known) {
        MonLib::PutStr("MovieReaderFilter instance does't exist.");
        MonLib::PutCrLf();
        return 1;
    }
    MonLib::PutStr(label);
    MonLib::PutHex(8, held);
    MonLib::PutStr(" / ");
    MonLib::PutHex(8, capacity);
    MonLib::PutStr(" (");
    // The product is formed in 64 bits so that a large count cannot wrap; the percentage rounds
    // down, and a capacity of 0 gives 0 instead of a division by zero.
    MonLib::PutDec(capacity != 0 ? static_cast<UInt32>(UInt64{held} * 100 / capacity) : 0);
    MonLib::PutStr("%)");
    MonLib::PutCrLf();
    return 1;
}

}  // namespace

int HdAvcReaderMcmd::StreamAddress(long, char**) {
    HdAvcReaderFilter* r = mp_reader;
    return usage(" SteamAddressList Usage [Num] : ", r != nullptr, r != nullptr ? r->HeldAreas() : 0,
                 r != nullptr ? r->AreaCapacity() : 0);
}

int HdAvcReaderMcmd::DmxInfo(long, char**) {
    HdAvcReaderFilter* r = mp_reader;
    return usage(" DmxInfoList Usage [Num] : ", r != nullptr, r != nullptr ? r->HeldDmxInfo() : 0,
                 r != nullptr ? r->DmxInfoCapacity() : 0);
}
