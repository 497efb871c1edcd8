// The DFS console's file and directory commands: list, change and print the directory,
// make and remove directories and files, rename and move, attributes, touch and dump.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/monitor.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"
#include "platform/sys/sys.h"

namespace dfs_mcmd {

namespace {

constexpr UInt32 kPathBuffer = 256;
constexpr UInt32 kDumpPiece = 256;
constexpr UInt32 kDumpBufferMax = 0x100000;  // a console buffer, not a medium's worth

// A 256-byte path buffer from the DFS memory (the local budget serves the console).
class PathBuffer {
public:
    PathBuffer() : mp_text(static_cast<char*>(dfs_MemManager::Alloc(kPathBuffer))) {
        if (mp_text != nullptr) mp_text[0] = '\0';
    }
    ~PathBuffer() { dfs_MemManager::Free(mp_text); }
    PathBuffer(const PathBuffer&) = delete;
    PathBuffer& operator=(const PathBuffer&) = delete;
    char* Get() const { return mp_text; }

private:
    char* mp_text;
};

void put_date_long(const dfs_Global::DateTime& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u(+00:00) ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    MonLib::PutStr(text);
}

void put_attributes(UInt32 kind, const dfs_Global::Status* s, UInt8 hidden, bool detail) {
    MonLib::PutChar(kind <= 1 ? 'D' : '-');
    MonLib::PutChar(hidden != 0 ? 'H' : '-');
    if (!detail) {
        MonLib::PutStr("  ");
        return;
    }
    MonLib::PutChar(s->nonrelocatable != 0 ? 'N' : '-');
    MonLib::PutChar(s->archive != 0 ? 'A' : '-');
    MonLib::PutChar(s->system != 0 ? 'S' : '-');
    MonLib::PutChar(s->readOnly != 0 ? 'R' : '-');
}

void put_entry(const dfs_Global::DirEntry& e, bool detail) {
    MonLib::PutSpace();
    put_attributes(e.kind, &e.status, e.hidden, detail);
    MonLib::PutStr("  ");
    if (detail) {
        put_date_long(e.status.modify);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llX ", static_cast<unsigned long long>(e.status.size));
        MonLib::PutStr(text);
    }
    MonLib::PutSpace();
    MonLib::PutStr(e.name);
    MonLib::PutCrLf();
}

// A path word as the console takes it: at most 255 characters.
bool path_word(const char* word) { return word != nullptr && strnlen(word, kPathBuffer) < kPathBuffer; }

}  // namespace

int Ls(long argc, char** argv) {
    Echo(argv[0]);
    const char* word = argc >= 2 ? argv[1] : nullptr;
    int mode = 0;
    if (word != nullptr) {
        MonLib::PutStr(word);
        mode = MprUtil_StrCaseCmp(word, "-L") == 0 ? 1 : MprUtil_StrCaseCmp(word, "-SPEED") == 0 ? 5 : 4;
    }
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    PathBuffer cwd;
    UInt32 rc = cwd.Get() == nullptr ? dfs::ER_MEMORY_INSUFFICIENT : drive->Getwd(cwd.Get());
    if (rc == 0) {
        MonLib::PutStr("\r\ndirectory = ");
        MonLib::PutStr(cwd.Get());
        MonLib::PutCrLf();
    }
    if (mode == 0) MonLib::PutStr("<Attr> <Name>\r\n");
    else if (mode != 5) MonLib::PutStr("<Attrib> <Modification Date & Time>  <FileSize        > <Name>\r\n");
    if (mode == 4) {
        if (rc == 0) {
            static dfs_Global::FindRecord s_find;  // 2,408 bytes: the console thread's only search
            rc = drive->FindFirst(word, &s_find);
            for (UInt32 n = 0; rc == 0; ++n) {
                dfs_Global::DirEntry e{};
                e.kind = s_find.status.kind;
                e.hidden = s_find.status.hidden;
                e.status = s_find.status;
                std::memcpy(e.name, s_find.name, strnlen(s_find.name, sizeof s_find.name - 1));
                put_entry(e, true);
                if (n % 10 == 9) {
                    while (MonLib::WaitOutput() == 0) {
                    }
                }
                rc = drive->FindNext(&s_find);
            }
            if (rc == dfs::ER_NO_MORE_FILES) rc = 0;
        }
    } else {
        UInt32 count = 0;
        rc = drive->GetDirEntryCount(nullptr, &count);
        UInt32 last = 0;
        for (UInt32 i = 0; rc == 0 && i < count; ++i) {
            dfs_Global::DirEntry e{};
            e.detail = mode != 0 ? 1 : 0;
            last = drive->GetDirEntry(nullptr, i, &e);
            if (last != 0) {
                MonLib::PutStr("GetDirEntry() ERROR!!!           ");
                MonLib::PutStr(e.name);
                MonLib::PutCrLf();
            } else if (mode != 5) {
                put_entry(e, mode != 0);
            }
            if (i % 10 == 9) {
                while (MonLib::WaitOutput() == 0) {
                }
            }
        }
        if (rc == 0 && last != 0) rc = last;
        if (rc == 0) {
            MonLib::PutStr("\r\n total ");
            MonLib::PutDec(count);
            MonLib::PutStr(" files(directories).\r\n");
        }
    }
    MonLib::PutCrLf();
    MprUtil_StopWatchStop(&watch);
    TimeLine("Ls time :", &watch);
    PrintResult(rc);
    return 1;
}

int Cd(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 2 || !path_word(argv[1])) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    UInt32 rc = drive->Chdir(argv[1], false);
    if (rc != 0) {
        PrintResult(rc);
    } else {
        PathBuffer cwd;
        if (cwd.Get() == nullptr) {
            MonLib::PutStr("Memory Insufficient.\r\n");
        } else if (drive->Getwd(cwd.Get()) == 0) {
            MonLib::PutStr(cwd.Get());
            MonLib::PutCrLf();
        }
    }
    MonLib::PutCrLf();
    return 1;
}

int Pwd(long, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    MonLib::PutCrLf();
    PathBuffer cwd;
    if (cwd.Get() == nullptr) {
        MonLib::PutStr("Memory Insufficient.\r\n");
        PrintResult(dfs::ER_MEMORY_INSUFFICIENT);
    } else {
        UInt32 rc = drive->Getwd(cwd.Get());
        if (rc == 0) {
            MonLib::PutStr(cwd.Get());
            MonLib::PutCrLf();
        } else {
            PrintResult(rc);
        }
    }
    MonLib::PutCrLf();
    return 1;
}

int Mkdir(long argc, char** argv) {
    Echo(argv[0]);
    if (argc >= 2) MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    bool parents = argc >= 2 && std::strcmp(argv[1], "-p") == 0;
    const char* path = parents ? (argc >= 3 ? argv[2] : nullptr) : (argc >= 2 ? argv[1] : nullptr);
    UInt32 rc = !path_word(path) ? dfs::ER_INVALID_PARAMETER : parents ? drive->Mkpath(path) : drive->Mkdir(path);
    PrintResult(rc);
    return 1;
}

int Rmdir(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    bool recursive = argc >= 2 && std::strcmp(argv[1], "-r") == 0;
    const char* dir = recursive ? (argc >= 3 ? argv[2] : nullptr) : (argc >= 2 ? argv[1] : nullptr);
    if (!recursive && argc >= 3 && MprUtil_DecToInt(argv[2]) != 0) recursive = true;
    if (dir == nullptr) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 1;
    }
    if (recursive) MonLib::PutStr("-r ");
    MonLib::PutStr(dir);
    MonLib::PutCrLf();
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = path_word(dir) ? drive->Rmdir(dir, recursive) : dfs::ER_INVALID_PARAMETER;
    MprUtil_StopWatchStop(&watch);
    TimeLine("Rmdir time :", &watch);
    PrintResult(rc);
    return 1;
}

int Rm(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 2 || !path_word(argv[1])) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    MonLib::PutStr(argv[1]);
    MonLib::PutCrLf();
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc;
    const char* name = argv[1];
    if (std::strcmp(name, "*") == 0 || std::strcmp(name, "*.*") == 0) {
        rc = drive->RemoveAll("*.*", dfs_Mcmd::RmProc, nullptr, std::strcmp(name, "*.*") == 0);
    } else if (MprUtil_StrCaseCmp(name, "-r") == 0) {
        rc = argc >= 3 && path_word(argv[2]) ? drive->Rmdir(argv[2], true) : dfs::ER_INVALID_PARAMETER;
    } else {
        rc = drive->Remove(name);
    }
    MonLib::PutCrLf();
    MprUtil_StopWatchStop(&watch);
    TimeLine("rm time :", &watch);
    PrintResult(rc);
    return 1;
}

namespace {
int rename_or_move(long argc, char** argv, bool move) {
    Echo(argv[0]);
    for (long i = 1; i < argc && i < 3; ++i) {
        MonLib::PutStr(argv[i]);
        MonLib::PutSpace();
    }
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 3 || !path_word(argv[1]) || !path_word(argv[2])) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    PrintResult(move ? drive->Move(argv[1], argv[2]) : drive->Rename(argv[1], argv[2]));
    return 1;
}

int attribute_change(dfs_If* drive, const char* name, const Int32 select[4]) {
    MonLib::PutStr(name);
    MonLib::PutCrLf();
    PrintResult(path_word(name) ? dfs_Mcmd::ChangeAttributes(drive, name, select) : dfs::ER_INVALID_PARAMETER);
    return 1;
}
}  // namespace

int Rename(long argc, char** argv) { return rename_or_move(argc, argv, false); }
int Move(long argc, char** argv) { return rename_or_move(argc, argv, true); }

int Attrib(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    Int32 select[4] = {-1, -1, -1, -1};  // read-only, archive, system, hidden
    const char* flag = argc >= 2 ? argv[1] : "";
    const char* letters = "RASH";
    const char* at = std::strlen(flag) == 2 && (flag[0] == '+' || flag[0] == '-')
                         ? std::strchr(letters, flag[1] & ~0x20)
                         : nullptr;
    if (at == nullptr || flag[1] == '\0' || argc < 3) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    select[at - letters] = flag[0] == '+' ? 1 : 0;
    return attribute_change(drive, argv[2], select);
}

int Chmod(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    Int32 select[4] = {-1, -1, -1, -1};
    if (argc < 3 || (MprUtil_StrCaseCmp(argv[1], "-w") != 0 && MprUtil_StrCaseCmp(argv[1], "+w") != 0)) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    select[0] = argv[1][0] == '-' ? 1 : 0;
    return attribute_change(drive, argv[2], select);
}

int Touch(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt32 rc = dfs::ER_INVALID_PARAMETER;
    if (argc >= 2 && path_word(argv[1])) {
        MonLib::PutStr(argv[1]);
        UInt32 handle = 0;
        rc = drive->Open(argv[1], dfs::omReadWrite, &handle);
        if (rc == 0) {
            // The camera's clock, in local time.
            time_t now = static_cast<time_t>(sys::realtime_ns() / 1000000000);
            struct tm t {};
            localtime_r(&now, &t);
            dfs_Global::DateTime stamp{0,
                                       static_cast<UInt16>(t.tm_year + 1900),
                                       static_cast<UInt8>(t.tm_mon + 1),
                                       static_cast<UInt8>(t.tm_mday),
                                       static_cast<UInt8>(t.tm_hour),
                                       static_cast<UInt8>(t.tm_min),
                                       static_cast<UInt8>(t.tm_sec),
                                       0};
            rc = drive->SetFileTime(handle, &stamp, &stamp, &stamp);
            drive->Close(handle, 1);
        }
    }
    MonLib::PutCrLf();
    if (rc == dfs::ER_INVALID_PARAMETER) MonLib::PutStr("TOUCH <FileName> \r\n");
    PrintResult(rc);
    return 1;
}

namespace {
struct DumpState {
    char name[kPathBuffer];
    UInt32 next;
    UInt32 bytes;
    UInt32 bufferSize;
};
DumpState s_dump = {{}, 0, 256, 256};
}  // namespace

int Dump(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc >= 2) {
        if (!path_word(argv[1])) {
            PrintResult(dfs::ER_INVALID_PARAMETER);
            return 1;
        }
        if (std::strcmp(argv[1], s_dump.name) != 0) {
            s_dump.next = 0;
            s_dump.bytes = 256;
        }
        std::snprintf(s_dump.name, sizeof s_dump.name, "%s", argv[1]);
    }
    UInt32 start = argc >= 3 ? MprUtil_DecToInt(argv[2]) : s_dump.next;
    if (argc >= 4) s_dump.bytes = MprUtil_DecToInt(argv[3]);
    s_dump.next = start + s_dump.bytes;
    if (argc >= 5) s_dump.bufferSize = MprUtil_DecToInt(argv[4]);
    if (s_dump.bufferSize > kDumpBufferMax) s_dump.bufferSize = kDumpBufferMax;
    s_dump.bufferSize = s_dump.bufferSize < kDumpPiece ? kDumpPiece : (s_dump.bufferSize + kDumpPiece - 1) / kDumpPiece * kDumpPiece;
    bool passThrough = argc >= 6 && MprUtil_DecToInt(argv[5]) != 0;
    char echo[400];
    std::snprintf(echo, sizeof echo, "%s %u %u %u %u\r\n", s_dump.name, start, s_dump.bytes, s_dump.bufferSize,
                  passThrough ? 1u : 0u);
    MonLib::PutStr(echo);
    if (s_dump.name[0] == '\0') {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    auto* buffer = new (std::nothrow) UInt8[s_dump.bufferSize];
    if (buffer == nullptr) {
        PrintResult(dfs::ER_MEMORY_INSUFFICIENT);
        return 1;
    }
    UInt32 handle = 0;
    UInt32 rc = dfs_Mcmd::Open(drive, s_dump.name, passThrough ? 0x301 : dfs::omRead, &handle);
    UInt64 position = 0;
    if (rc == 0) rc = drive->Seek(handle, dfs_Global::SEEK_FROM_START, start, &position);
    UInt64 at = start;
    UInt32 remaining = s_dump.bytes;
    while (rc == 0 && remaining > 0) {
        UInt32 piece = s_dump.bufferSize - static_cast<UInt32>(at % kDumpPiece);
        if (piece > remaining) piece = remaining;
        UInt32 done = 0;
        rc = drive->Read(handle, buffer, piece, &done);
        if (rc != 0 || done == 0) break;
        dfs_Mcmd::HexDump(buffer, done, static_cast<UInt32>(at), true);
        MonLib::PutCrLf();
        at += done;
        remaining -= done;
    }
    if (handle != 0) {
        UInt32 closed = dfs_Mcmd::CloseFile(drive, handle);
        if (rc == 0) rc = closed;
    }
    delete[] buffer;
    if (rc != 0) PrintResult(rc);
    MonLib::PutCrLf();
    return 1;
}

}  // namespace dfs_mcmd

// ---- links, cut-off, divide and the memory transfers ----------------------------------------

namespace dfs_mcmd {

int Link(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 3 || !path_word(argv[1]) || !path_word(argv[2])) {
        MonLib::PutStr("LINK <TargetFile> <NewFile>\r\n");
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    PrintResult(drive->Link(argv[1], argv[2]));
    return 1;
}

int Cutoff(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 4 || !path_word(argv[1])) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt64 offset = MprUtil_DecToInt(argv[2]);
    bool toEnd = MprUtil_StrCaseCmp(argv[3], "END") == 0;
    UInt64 length = toEnd ? 0 : MprUtil_DecToInt(argv[3]);
    char text[300];
    std::snprintf(text, sizeof text, "%s %llu%s%llu\r\n", argv[1], static_cast<unsigned long long>(offset),
                  toEnd ? " END" : " ", toEnd ? 0ULL : static_cast<unsigned long long>(length));
    MonLib::PutStr(text);
    UInt32 handle = 0;
    UInt32 rc = dfs_Mcmd::Open(drive, argv[1], dfs::omWrite, &handle);
    if (rc == 0 && toEnd) {
        UInt64 fileLength = 0;
        rc = drive->GetFileLength(handle, &fileLength);
        length = fileLength > offset ? fileLength - offset : 0;
    }
    if (rc == 0) rc = drive->Cutoff(handle, offset, length);
    if (handle != 0) {
        UInt32 closed = dfs_Mcmd::CloseFile(drive, handle);
        if (rc == 0) rc = closed;
    }
    PrintResult(rc);
    return 1;
}

int Divide(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 5 || !path_word(argv[1]) || !path_word(argv[2]) || !path_word(argv[3])) {
        MonLib::PutStr("DIVIDE <TargetFileName> <1stFileName> <2ndFileName> <DividePos(DEC)> [<FirstFileSize(DEC)>]\r\n");
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    UInt64 position = MprUtil_DecToInt(argv[4]);
    UInt64 firstSize = argc >= 6 ? MprUtil_DecToInt(argv[5]) : position;
    PrintResult(drive->Divide(argv[1], argv[2], argv[3], position, firstSize));
    return 1;
}

namespace {
// M2F and F2M take raw addresses: only a range inside the media core's mapped memory is
// taken, so a typing slip cannot read or write anything else.
int memory_transfer(long argc, char** argv, bool toFile) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 4) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    const char* name = toFile ? argv[3] : argv[1];
    UInt32 address = MprUtil_HexToInt(toFile ? argv[1] : argv[2]);
    UInt32 size = MprUtil_HexToInt(toFile ? argv[2] : argv[3]);
    char text[320];
    if (toFile) std::snprintf(text, sizeof text, "0x%08X 0x%08X %.255s\r\n", address, size, name);
    else std::snprintf(text, sizeof text, "%.255s 0x%08X 0x%08X\r\n", name, address, size);
    MonLib::PutStr(text);
    if (!path_word(name) || size == 0 || !Monitor::IsAccessible(address, size)) {
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    void* memory = reinterpret_cast<void*>(uintptr_t{address});
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 handle = 0, done = 0;
    UInt32 rc = dfs_Mcmd::Open(drive, name, toFile ? dfs::omCreate : dfs::omRead, &handle);
    if (rc == 0) {
        rc = toFile ? drive->Write(handle, memory, size, &done) : drive->Read(handle, memory, size, &done);
        std::snprintf(text, sizeof text, "%s0x%08X\r\ncomplete size = 0x%08X\r\n",
                      toFile ? "request  size = " : "request size = ", size, done);
        MonLib::PutStr(text);
        UInt32 closed = dfs_Mcmd::CloseFile(drive, handle);
        if (rc == 0) rc = closed;
    }
    MprUtil_StopWatchStop(&watch);
    TimeLine("Mkfile time :", &watch);
    PrintResult(rc);
    return 1;
}
}  // namespace

int MemToFile(long argc, char** argv) { return memory_transfer(argc, argv, true); }
int FileToMem(long argc, char** argv) { return memory_transfer(argc, argv, false); }

}  // namespace dfs_mcmd
