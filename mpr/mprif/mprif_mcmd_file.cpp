// The "MPR File" sub-command: the media file layer driven by hand. The console keeps one
// current file handle and one search record between its commands.
#include <cstdio>
#include <cstring>
#include <new>

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_file_if.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

constexpr UInt32 kFileConsoleBuffer = 32768;
constexpr UInt32 kDumpLinesPerHeader = 128;
constexpr MPR::ErrCd kNoMoreFiles = 4104;
constexpr MPR::ErrCd kNameNotFound = 4109;

UInt32 s_fileCurrent = 0;
MPR::_FindInfo* s_fileFind = nullptr;
bool s_fileInitDone = false;

void file_put(const char* text) { MonLib::PutStr(text); }

void file_putf(const char* format, unsigned long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    MonLib::PutStr(text);
}

void file_title(const char* title) {
    file_put("\r\nMprFileIf : ");
    file_put(title);
    file_put("\r\n");
}

int file_failed(MPR::ErrCd rc) {
    if (rc == MPR::ER_INVALID_PARAM) file_put("ec = ER_INVALID_PARAM\r\n");
    else if (rc == MPR::ER_INTERNAL) file_put("ec = ER_INTERNAL\r\n");
    else file_putf("ec = 0x%08llX\r\n", rc);
    return 0;
}

bool file_need_handle() {
    if (s_fileCurrent != 0) return true;
    file_put("Not set current handle!\r\n\r\n");
    return false;
}

// The year, month and day of a file system's date-time.
void file_put_time(const char* caption, const MPR::FileTime& t) {
    unsigned year = t.byte[2] | t.byte[3] << 8;
    char text[80];
    std::snprintf(text, sizeof text, "%s%u : %u : %u\r\n", caption, year, t.byte[4], t.byte[5]);
    file_put(text);
}

void file_put_status(UInt32 isDirectory, const UInt8* attribute, UInt64 size, const MPR::FileTime& creation,
                     const MPR::FileTime& modification) {
    file_put(isDirectory != 0 ? "kind           : DIR \r\n" : "kind           : FILE \r\n");
    const char* captions[5] = {"hidden         : ", "nonrelocatable : ", "archive        : ", "system         : ",
                               "readOnly       : "};
    for (int i = 0; i < 5; ++i) {
        file_put(captions[i]);
        file_put(attribute[i] != 0 ? "true \r\n" : "false \r\n");
    }
    file_putf("file length = %llu\r\n", size);
    file_put_time("creation time = ", creation);
    file_put_time("modification time = ", modification);
}

void file_put_find(const MPR::_FindInfo& info) {
    file_put(info.name);
    file_put("\r\n");
    file_put_status(info.isDirectory, info.attribute, info.size, info.creation, info.modification);
}

void file_free_find() {
    delete s_fileFind;
    s_fileFind = nullptr;
}

bool file_mmgr_handle(UInt32 index, UInt32* id) {
    MMgrIf* mmgrIf = nullptr;
    if (!MMgr::GetMMgrIf(index, &mmgrIf) || mmgrIf == nullptr) {
        file_put("MMgr is not available!\r\n");
        return false;
    }
    *id = mmgrIf->GetHandle();
    return true;
}

int file_access(long argc, char** argv) {
    file_title("ACCESS [pathname]");
    if (argc < 2) return file_failed(MPR::ER_INVALID_PARAM);
    MPR::ErrCd rc = MprFileIf::Access(argv[1], 0);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("File Exist\r\n");
    file_put(MprFileIf::Access(argv[1], 4) != MPR::ER_OK ? " - Read Disable\r\n" : " - Read Enable\r\n");
    rc = MprFileIf::Access(argv[1], 2);
    if (rc == MPR::ER_OK) {
        file_put(" - Write Enable\r\nAccess OK.\r\n");
    } else {
        file_put(" - Write Disable\r\nAccess OK.\r\n");
        file_failed(rc);
    }
    return 1;
}

int file_chmod(long argc, char** argv) {
    file_title("CHMOD [pathname][-r -h -s -a]");
    if (argc < 2) return file_failed(MPR::ER_INVALID_PARAM);
    UInt8 attribute = 0;
    if (argc >= 3) {
        const char* o = argv[2];
        attribute = std::strcmp(o, "-r") == 0   ? 1
                    : std::strcmp(o, "-h") == 0 ? 2
                    : std::strcmp(o, "-s") == 0 ? 4
                    : std::strcmp(o, "-a") == 0 ? 0x20
                                                : 0;
    }
    MPR::ErrCd rc = MprFileIf::Chmod(argv[1], attribute);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("Chmod OK.\r\n");
    return 1;
}

int file_change(long argc, char** argv) {
    file_title("CF(ChangeFile)");
    if (argc >= 3) {
        UInt32 index = MprUtil_DecToInt(argv[1]);
        UInt32 count = MprUtil_DecToInt(argv[2]);
        if (index < MprFileIf::GetRegisteredCount()) {
            MprFileIfCore::HandleCell* cell = MprFileIfCore::m_mmgrInsTbl[index].list.mp_first;
            for (UInt32 i = 0; cell != nullptr && i < count; ++i) cell = cell->mp_next;
            if (cell != nullptr) {
                s_fileCurrent = cell->handle;
                file_put(" Changed file!\r\n");
            }
        }
    }
    file_put(" Current handle = ");
    if (s_fileCurrent == 0) file_put("NULL");
    else file_putf("%08llX", s_fileCurrent);
    file_put("\r\n");
    return 1;
}

int file_close(long, char**) {
    file_title("CLOSE");
    if (!file_need_handle()) return 0;
    MPR::ErrCd rc = MprFileIf::Close(s_fileCurrent, 0);
    if (rc != MPR::ER_OK) {
        MprFileIf::Close(s_fileCurrent, 1);
        s_fileCurrent = 0;
        file_put("Close OK.\r\n");
        return file_failed(rc);
    }
    s_fileCurrent = 0;
    file_put("Close OK.\r\n");
    return 1;
}

int file_ffirst(long argc, char** argv) {
    file_title("FFirst [pathname]");
    if (s_fileFind != nullptr) {
        file_free_find();
        file_put("FindFirst Retry.\r\n");
    }
    if (argc < 2) return file_failed(MPR::ER_INVALID_PARAM);
    s_fileFind = new (std::nothrow) MPR::_FindInfo{};
    if (s_fileFind == nullptr) return file_failed(MPR::ER_INTERNAL);
    MPR::ErrCd rc = MprFileIf::FindFirst(argv[1], s_fileFind);
    if (rc == MPR::ER_OK) {
        file_put_find(*s_fileFind);
        file_put("FindFirst OK.\r\n");
        return 1;
    }
    if (rc == kNoMoreFiles) file_put("No more Files.\r\n");
    if (rc == kNameNotFound) file_put("Object Name Not Found..\r\n");
    file_free_find();
    return file_failed(rc);
}

int file_fnext(long argc, char** argv) {
    file_title("FNext ['c' to cancel]");
    if (s_fileFind == nullptr) {
        file_put("At First, Need Executing FFirst!\r\n");
        return 0;
    }
    if (argc >= 2 && MprUtil_StrCaseCmp(argv[1], "c") == 0) {
        while (MprFileIf::FindNext(s_fileFind) == MPR::ER_OK) {
        }
        file_free_find();
        file_put("FindNext Fin.\r\n");
        return 1;
    }
    MPR::ErrCd rc = MprFileIf::FindNext(s_fileFind);
    if (rc == MPR::ER_OK) {
        file_put_find(*s_fileFind);
        file_put("FindNext OK.\r\n");
        return 1;
    }
    if (rc == kNoMoreFiles) file_put("No more Files.\r\n");
    file_free_find();
    return file_failed(rc);
}

int file_fstat(long, char**) {
    file_title("FSTAT");
    if (!file_need_handle()) return 0;
    MPR::Stat st{};
    MPR::ErrCd rc = MprFileIf::Fstat(s_fileCurrent, &st);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put_status(st.isDirectory, st.attribute, st.size, st.creation, st.modification);
    file_put("FSTAT OK.\r\n");
    return 1;
}

int file_gfs(long, char**) {
    file_title("GFS (GetFileSize)");
    if (!file_need_handle()) return 0;
    UInt64 size = 0;
    MPR::ErrCd rc = MprFileIf::GetFileSize(s_fileCurrent, &size);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_putf("fileSize = %llu\r\n", size);
    file_put("GFS OK.\r\n");
    return 1;
}

int file_gmri(long argc, char** argv) {
    file_title("GMRI (GetMediaRemainInfo)");
    if (argc != 2) return file_failed(MPR::ER_INVALID_PARAM);
    UInt64 v[4] = {};
    MPR::ErrCd rc = MprFileIf::GetMediaRemainInfo(argv[1], &v[0], &v[1], &v[2], &v[3]);
    if (rc != MPR::ER_OK) return file_failed(rc);
    const char* captions[4] = {"Media Size            = ", "Remain Whole Size     = ", "Remain Size For Movie = ",
                               "Remain Size For Still = "};
    for (int i = 0; i < 4; ++i) {
        file_put(captions[i]);
        file_putf("%llu [MB]\r\n", v[i]);
    }
    file_put("GMRI OK.\r\n");
    return 1;
}

int file_init(long, char**) {
    file_title("INIT");
    if (s_fileInitDone) {
        file_put("Already init!\r\n");
        return 0;
    }
    UInt32 ids[2] = {};
    if (!file_mmgr_handle(0, &ids[0]) || !file_mmgr_handle(1, &ids[1])) return 0;
    MPR::ErrCd rc = MprFileIf::Init(ids, 2);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("Success.\r\n");
    s_fileInitDone = true;
    return 1;
}

int file_list(long, char**) {
    file_title("LIST");
    for (UInt32 i = 0; i < MprFileIf::GetRegisteredCount(); ++i) {
        const MprFileIfCore::Entry& e = MprFileIfCore::m_mmgrInsTbl[i];
        file_put("[MMgrInsTbl](MMgrType) -- HandleList\r\n");
        file_putf("[%llu] (", i);
        UInt32 type = e.mp_mmgr != nullptr ? e.mp_mmgr->GetMMgrType() : 0;
        file_put(type == 1 ? " DISC        )" : type == 2 ? " AVI         )" : " UNKNOWN     )");
        if (e.list.mp_first == nullptr) file_put(" -- NULL");
        UInt32 n = 0;
        for (const MprFileIfCore::HandleCell* c = e.list.mp_first; c != nullptr; c = c->mp_next, ++n) {
            file_putf(" --[%llu]", n);
            file_putf("%08llX", c->handle);
        }
        file_put("\r\n\r\n");
    }
    file_put("Current handle = ");
    if (s_fileCurrent == 0) file_put("NULL");
    else file_putf("%08llX", s_fileCurrent);
    file_put("\r\n");
    return 1;
}

int file_memory(long, char**) {
    file_title("MEMORY");
    return 1;
}

int file_mkdir(long argc, char** argv) {
    file_title("MKDIR [pathname]");
    if (argc < 2) return file_failed(MPR::ER_INVALID_PARAM);
    MPR::ErrCd rc = MprFileIf::Mkdir(argv[1]);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("Mkdir OK.\r\n");
    return 1;
}

int file_open(long argc, char** argv) {
    file_title("OPEN");
    if (argc < 2) {
        file_put("Bad Arg! \r\n");
        return 0;
    }
    file_put("File path is ");
    file_put(argv[1]);
    file_put("\r\n");
    UInt32 handle = 0;
    MPR::ErrCd rc = MprFileIf::Open(argv[1], 0, &handle);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_putf(" Opened handle =  %08llX\r\n", handle);
    s_fileCurrent = handle;
    return 1;
}

int file_read(long, char**) {
    file_title("READ");
    if (!file_need_handle()) return 0;
    auto* buffer = new (std::nothrow) UInt8[kFileConsoleBuffer]();
    if (buffer == nullptr) return file_failed(MPR::ER_INTERNAL);
    UInt32 done = 0;
    MPR::ErrCd rc = MprFileIf::Read(s_fileCurrent, buffer, kFileConsoleBuffer, &done);
    if (rc != MPR::ER_OK) {
        delete[] buffer;
        return file_failed(rc);
    }
    if (done == 0) {
        file_put("\r\nDetected End Of File!\n");
        delete[] buffer;
        return 1;
    }
    UInt32 lines = (done + 15) / 16;
    for (UInt32 line = 0; line < lines; ++line) {
        if (line % kDumpLinesPerHeader == 0) {
            MonLib::WaitOutput();
            file_put("\r\n     +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +a +b +c +d +e +f\r\n");
        }
        char text[8 + 16 * 3 + 4];
        int n = std::snprintf(text, sizeof text, "[%02X] ", line % kDumpLinesPerHeader);
        for (UInt32 i = 0; i < 16; ++i) {
            n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%02X ", buffer[line * 16 + i]);
        }
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "\r\n");
        file_put(text);
    }
    delete[] buffer;
    file_put("Read OK.\r\n");
    return 1;
}

int file_register(long argc, char** argv, bool clear) {
    file_title(clear ? "CLEARREGMMgr" : "REGMMgr");
    UInt32 index = argc >= 2 ? MprUtil_DecToInt(argv[1]) : 0;
    UInt32 id = 0;
    if (!file_mmgr_handle(index, &id)) return 0;
    MPR::ErrCd rc = clear ? MprFileIf::ClearRegisteredMMgrIf(&id, 1) : MprFileIf::RegisterMMgrIf(&id, 1);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("Success.\r\n");
    return 1;
}
int file_reg(long argc, char** argv) { return file_register(argc, argv, false); }
int file_clear_reg(long argc, char** argv) { return file_register(argc, argv, true); }

int file_rm(long argc, char** argv) {
    file_title("RM [pathname]");
    if (argc < 2) return file_failed(MPR::ER_INVALID_PARAM);
    MPR::ErrCd rc = MprFileIf::Remove(argv[1]);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("Rm OK.\r\n");
    return 1;
}

int file_seek(long argc, char** argv) {
    file_title("SEEK");
    if (argc < 2) {
        file_put("Bad Arg!\r\n");
        return 0;
    }
    if (!file_need_handle()) return 0;
    bool negative = argv[1][0] == '-';
    UInt32 magnitude = MprUtil_DecToInt(negative ? argv[1] + 1 : argv[1]);
    Int64 offset = negative ? -static_cast<Int64>(magnitude) : static_cast<Int64>(magnitude);
    UInt64 position = 0;
    MPR::ErrCd rc = MprFileIf::Seek(s_fileCurrent, offset, 1, &position);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("seek offset val = ");
    if (negative) file_put("-");
    file_putf("%llu\r\n", magnitude);
    file_putf("result offset = %llu\r\n", position);
    file_put("Seek OK.\r\n");
    return 1;
}

int file_stat(long argc, char** argv) {
    file_title("STAT [pathname]");
    if (argc < 2) return file_failed(MPR::ER_INVALID_PARAM);
    MPR::Stat st{};
    MPR::ErrCd rc = MprFileIf::Stat(argv[1], &st);
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put_status(st.isDirectory, st.attribute, st.size, st.creation, st.modification);
    file_put("STAT OK.\r\n");
    return 1;
}

int file_tt(long, char**) { return 0; }

int file_write_with(bool flush) {
    file_title(flush ? "WAF" : "WRITE");
    if (!file_need_handle()) return 0;
    auto* buffer = new (std::nothrow) UInt8[kFileConsoleBuffer];
    if (buffer == nullptr) return file_failed(MPR::ER_INTERNAL);
    std::memset(buffer, 0x11, kFileConsoleBuffer);
    UInt32 done = 0;
    MPR::ErrCd rc = flush ? MprFileIf::WriteAndFlush(s_fileCurrent, buffer, kFileConsoleBuffer, &done)
                          : MprFileIf::Write(s_fileCurrent, buffer, kFileConsoleBuffer, &done);
    delete[] buffer;
    if (rc != MPR::ER_OK) return file_failed(rc);
    file_put("Write OK.\r\n");
    return 1;
}
int file_write(long, char**) { return file_write_with(false); }
int file_waf(long, char**) { return file_write_with(true); }

}  // namespace

const MonCmdTbl MprIfMcmd::m_subCmdTblFileIf[] = {
    {"Access", file_access, "[MprFileIf] MPR FILE ACCESS"},
    {"Chmod", file_chmod, "[MprFileIf] MPR FILE CHMOD"},
    {"CF", file_change, "[MprFileIf] MPR FILE CF"},
    {"Close", file_close, "[MprFileIf] MPR FILE CLOSE"},
    {"FFirst", file_ffirst, "[MprFileIf] MPR FILE FFIRST"},
    {"FNext", file_fnext, "[MprFileIf] MPR FILE FNEXT"},
    {"Fstat", file_fstat, "[MprFileIf] MPR FILE FSTAT"},
    {"GFS", file_gfs, "[MprFileIf] MPR FILE GFS"},
    {"GMRI", file_gmri, "[MprFileIf] MPR FILE GMRI"},
    {"Init", file_init, "[MprFileIf] MPR FILE INIT"},
    {"List", file_list, "[MprFileIf] MPR FILE LIST"},
    {"Memory", file_memory, "[MprFileIf] MPR FILE MEMORY"},
    {"Mkdir", file_mkdir, "[MprFileIf] MPR FILE MKDIR"},
    {"Open", file_open, "[MprFileIf] MPR FILE OPEN"},
    {"Read", file_read, "[MprFileIf] MPR FILE READ"},
    {"RegMMgr", file_reg, "[MprFileIf] MPR FILE REGMMgr"},
    {"ClearRegMMgr", file_clear_reg, "[MprFileIf] MPR FILE CLEARREGMMgr"},
    {"Rm", file_rm, "[MprFileIf] MPR FILE RM"},
    {"Seek", file_seek, "[MprFileIf] MPR FILE SEEK"},
    {"Stat", file_stat, "[MprFileIf] MPR FILE STAT"},
    {"TT", file_tt, "[MprFileIf] MPR FILE TT"},
    {"Write", file_write, "[MprFileIf] MPR FILE WRITE"},
    {"WAF", file_waf, "[MprFileIf] MPR FILE WAF"},
    {nullptr, nullptr, nullptr},
};

void MprIfMcmd::ResetFileConsole() {
    s_fileCurrent = 0;
    file_free_find();
    s_fileInitDone = false;
}

int MprIfMcmd::FileIf(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTblFileIf, argc - 1, argv + 1); }
