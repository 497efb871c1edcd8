// The DFS console's FILE sub-console: one file opened, then read, written, positioned,
// flushed and inspected step by step.
#include <cstdio>
#include <cstring>
#include <new>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace dfs_mcmd {

namespace {

constexpr UInt32 kFileBuffer = 2048;
constexpr UInt32 kWriteMax = 0x100000;  // a console write, not a medium's worth

UInt32& open_handle() { return dfs_Mcmd::m_dataForFileSubCmd[0]; }
UInt32& open_mode() { return dfs_Mcmd::m_dataForFileSubCmd[1]; }

// The drive and the open file, or null after the refusal (0x0E810001 without a file).
dfs_If* file_drive() {
    dfs_If* drive = CurrentDrive();
    if (drive != nullptr && open_handle() == 0) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return nullptr;
    }
    return drive;
}

int file_open(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (open_handle() != 0) {
        MonLib::PutStr("already opened.");
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    struct Option {
        const char* word;
        UInt32 bits;
    };
    static const Option kOptions[] = {{"-w", 0x2},      {"-c", 0x6},    {"-cc", 0x26},   {"-a", 0x12},
                                      {"-t", 0x42},     {"-wes0", 0x80}, {"-ea", 0x100},  {"-pt", 0x300},
                                      {"-rt", 0x1700},  {"-u2c", 0x801}};
    UInt32 mode = dfs::omRead;
    const char* name = nullptr;
    for (long i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "?") == 0) {
            MonLib::PutStr("-w -c -cc -a -t -wes0 -ea -pt -rt -u2c\r\n");
            continue;
        }
        bool option = false;
        for (const Option& o : kOptions) {
            if (std::strcmp(argv[i], o.word) == 0) {
                mode |= o.bits;
                option = true;
            }
        }
        if (!option) name = argv[i];
    }
    if (name == nullptr || strnlen(name, 256) >= 256) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    MonLib::PutStr(name);
    open_mode() = mode;
    UInt32 handle = 0;
    UInt32 rc = dfs_Mcmd::Open(drive, name, mode, &handle);
    open_handle() = rc == 0 ? handle : 0;
    PrintResult(rc);
    return 1;
}

int file_close(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    UInt32 rc = dfs_Mcmd::CloseFile(drive, open_handle());
    if (rc != 0) MonLib::PutStr("Compulsion Close!\r\n");
    open_handle() = 0;
    PrintResult(rc);
    return 1;
}

int file_dad(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    PrintResult(drive->DestroyAppendData(open_handle()));
    return 1;
}

int file_flush(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    UInt32 rc;
    if (argc < 2) {
        rc = drive->Flush(open_handle());
    } else {
        MonLib::PutStr(argv[1]);
        MonLib::PutCrLf();
        if (MprUtil_StrCaseCmp(argv[1], "ruv") == 0) rc = drive->FlushFileForDubbing(open_handle(), 0);
        else if (MprUtil_StrCaseCmp(argv[1], "chap") == 0) rc = drive->FlushFileForDubbing(open_handle(), 1);
        else rc = dfs::ER_INVALID_PARAMETER;
    }
    PrintResult(rc);
    return 1;
}

int file_fstat(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    dfs_Global::Status st{};
    UInt32 rc = drive->Fstat(open_handle(), &st);
    if (rc == 0) {
        static const char* const kKinds[] = {"PDIR ", "DIR ", "FILE "};
        MonLib::PutStr("kind           : ");
        MonLib::PutStr(st.kind < 3 ? kKinds[st.kind] : "SFILE ");
        MonLib::PutCrLf();
        const char* const labels[] = {"hidden         : ", "nonrelocatable : ", "archive        : ",
                                      "system         : ", "readOnly       : "};
        const UInt8 flags[] = {st.hidden, st.nonrelocatable, st.archive, st.system, st.readOnly};
        for (int i = 0; i < 5; ++i) {
            MonLib::PutStr(labels[i]);
            MonLib::PutStr(flags[i] != 0 ? "true " : "false ");
            MonLib::PutCrLf();
        }
        char text[160];
        UInt32 low = static_cast<UInt32>(st.size);
        std::snprintf(text, sizeof text, "file length       = %08X,%u\r\nFE LSN            = 0x%08X\r\n"
                                         "body start LSN    = 0x%08X\r\n", low, low, st.word1, st.word2);
        MonLib::PutStr(text);
        const char* const times[] = {"creation time     = ", "modification time = ", "access time       = "};
        const dfs_Global::DateTime* dates[] = {&st.create, &st.modify, &st.access};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(text, sizeof text, "%s%u : %u : %u\r\n", times[i], dates[i]->hour, dates[i]->minute,
                          dates[i]->second);
            MonLib::PutStr(text);
        }
    }
    PrintResult(rc);
    return 1;
}

int file_read(long, char** argv) {
    Echo(argv[0]);
    MonLib::PutCrLf();
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    UInt8 buffer[kFileBuffer];
    std::memset(buffer, '0', sizeof buffer);
    UInt32 done = 0;
    UInt32 rc = drive->Read(open_handle(), buffer, sizeof buffer, &done);
    if (rc == 0) {
        MonLib::PutStr("[DFS] File Dump\r\n");
        dfs_Mcmd::HexDump(buffer, done, 0, true);
    }
    dfs_Debug::PutDec(1, " Read Size = ", done);
    MonLib::PutCrLf();
    PrintResult(rc);
    return 1;
}

int file_seek(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    UInt32 origin = dfs_Global::SEEK_FROM_CURRENT;
    Int64 offset = 0;
    UInt32 rc = 0;
    if (argc >= 2) {
        const char* w = argv[1];
        if (std::strcmp(w, "?") == 0) {
            MonLib::PutStr("-s(start) -e(end]) or seekOffset[byte(dec)]\r\n");
            PrintResult(dfs::ER_INVALID_PARAMETER);
            return 1;
        }
        if (std::strcmp(w, "-s") == 0) {
            origin = dfs_Global::SEEK_FROM_START;
        } else if (std::strcmp(w, "-e") == 0) {
            UInt64 length = 0;
            rc = drive->GetFileLength(open_handle(), &length);
            origin = dfs_Global::SEEK_FROM_START;
            offset = static_cast<Int64>(length);
        } else {
            bool back = w[0] == '-';
            offset = static_cast<Int64>(MprUtil_DecToInt(back ? w + 1 : w));
            if (back) offset = -offset;
            dfs_Debug::PutDec(1, "Seek offset = ", static_cast<UInt32>(back ? -offset : offset));
            MonLib::PutCrLf();
        }
    }
    UInt64 position = 0;
    if (rc == 0) rc = drive->Seek(open_handle(), origin, offset, &position);
    dfs_Debug::PutDec(1, "Result Pos = ", static_cast<UInt32>(position));
    MonLib::PutCrLf();
    PrintResult(rc);
    return 1;
}

int file_write(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    if (argc >= 2 && std::strcmp(argv[1], "?") == 0) {
        MonLib::PutStr("[writeSize] [writeChar]\r\n");
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt32 size = argc >= 2 ? MprUtil_DecToInt(argv[1]) : kFileBuffer;
    char fill = argc >= 3 ? argv[2][0] : 'z';
    UInt32 count = argc >= 4 ? MprUtil_DecToInt(argv[3]) : 1;
    if (size > kWriteMax) size = kWriteMax;
    char text[80];
    std::snprintf(text, sizeof text, "WriteSize  = %u\r\nWriteChar  = %c\r\nWriteCount = %u\r\n", size, fill, count);
    MonLib::PutStr(text);
    auto* buffer = new (std::nothrow) UInt8[size == 0 ? 1 : size];
    if (buffer == nullptr) {
        PrintResult(dfs::ER_MEMORY_INSUFFICIENT);
        return 1;
    }
    std::memset(buffer, fill, size);
    UInt32 rc = 0;
    for (UInt32 i = 0; rc == 0 && i < count; ++i) {
        UInt32 done = 0;
        rc = drive->Write(open_handle(), buffer, size, &done);
    }
    delete[] buffer;
    PrintResult(rc);
    return 1;
}

int file_waf(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = file_drive();
    if (drive == nullptr) return 1;
    if (argc >= 2 && std::strcmp(argv[1], "?") == 0) {
        MonLib::PutStr("[writeSize #1] [writeSize #2] [writeChar #1] [writeChar #2]\r\n");
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt32 size1 = argc >= 2 ? MprUtil_DecToInt(argv[1]) : kFileBuffer;
    UInt32 size2 = argc >= 3 ? MprUtil_DecToInt(argv[2]) : kFileBuffer;
    char fill1 = argc >= 4 ? argv[3][0] : 'X';
    char fill2 = argc >= 5 ? argv[4][0] : 'Y';
    if (size1 > kWriteMax) size1 = kWriteMax;
    if (size2 > kWriteMax) size2 = kWriteMax;
    char text[120];
    std::snprintf(text, sizeof text, "WriteSize #1 = %u\r\nWriteSize #2 = %u\r\nWriteChar #1 = %c\r\nWriteChar #2 = %c\r\n",
                  size1, size2, fill1, fill2);
    MonLib::PutStr(text);
    auto* first = new (std::nothrow) UInt8[size1 + 1];
    auto* second = new (std::nothrow) UInt8[size2 + 1];
    UInt32 rc = dfs::ER_MEMORY_INSUFFICIENT;
    if (first != nullptr && second != nullptr) {
        std::memset(first, fill1, size1);
        std::memset(second, fill2, size2);
        UInt32 done = 0;
        rc = drive->WriteAndFlush(open_handle(), first, size1, second, size2, &done);
        dfs_Debug::PutDec(1, "complete size = ", done);
        MonLib::PutCrLf();
    }
    delete[] first;
    delete[] second;
    PrintResult(rc);
    return 1;
}

}  // namespace

}  // namespace dfs_mcmd

const MonCmdTbl dfs_Mcmd::m_cmdSubTableDfsFile[] = {
    {"Close", dfs_mcmd::file_close, "Close"},
    {"Dad", dfs_mcmd::file_dad, "Destroy Append Data"},
    {"Flush", dfs_mcmd::file_flush, "Flush"},
    {"Fstat", dfs_mcmd::file_fstat, "Fstat"},
    {"Open", dfs_mcmd::file_open, "Open [-options] filename"},
    {"Read", dfs_mcmd::file_read, "Read"},
    {"Seek", dfs_mcmd::file_seek, "Seek [-options] or seekOffset"},
    {"Write", dfs_mcmd::file_write, "Write [writeSize] [writeChar]"},
    {"WAF", dfs_mcmd::file_waf, "WAF [writeSize #1] [writeSize #2] [writeChar #1] [writeChar #2]"},
    {nullptr, nullptr, nullptr},
};
