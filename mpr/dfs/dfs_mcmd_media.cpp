// The DFS console's media tests: MKFILE writes a test file with chosen buffers, modes and
// flushes, READ measures reading one, FILL fills the free space with dummy files, MEMTEST
// reads one file again and again and compares.
#include <cstdio>
#include <cstring>
#include <new>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/dfs_mcmd_local.h"
#include "mpr/dfs/dfs_mem.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"

namespace dfs_mcmd {

namespace {

constexpr UInt32 kPage = 4096;
constexpr UInt32 kDefaultBuffer = 0x8000;
constexpr UInt32 kBufferMax = 0x1000000;  // 16 MiB: a console test buffer, never a medium's worth
constexpr UInt32 kSizeWordMax = 19;
constexpr UInt32 kNonCachedBit = 0x200;

// A size word: decimal digits and an optional unit letter, then "@" and an alignment the
// same way. False for anything else.
bool parse_size(const char* word, const char* units, UInt64* size, UInt32* alignment, bool* hasAlignment) {
    const char* at = std::strchr(word, '@');
    size_t length = at != nullptr ? static_cast<size_t>(at - word) : std::strlen(word);
    auto one = [&](const char* p, size_t n, UInt64* out) {
        if (n == 0 || n > kSizeWordMax) return false;
        UInt64 v = 0;
        size_t i = 0;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            if (v > (~UInt64{0} - 9) / 10) return false;
            v = v * 10 + static_cast<UInt64>(p[i] - '0');
        }
        if (i == 0) return false;
        UInt64 unit = 1;
        if (i + 1 == n) {
            char u = static_cast<char>(p[i] & ~0x20);
            if (std::strchr(units, u) == nullptr) return false;
            unit = u == 'K' ? 1024 : u == 'M' ? 0x100000 : u == 'G' ? 0x40000000 : u == 'S' ? 2048 : 0x8000;
        } else if (i != n) {
            return false;
        }
        if (v != 0 && unit > ~UInt64{0} / v) return false;
        *out = v * unit;
        return true;
    };
    if (!one(word, length, size)) return false;
    *hasAlignment = at != nullptr;
    if (at == nullptr) return true;
    UInt64 a = 0;
    if (!one(at + 1, std::strlen(at + 1), &a)) return false;
    *alignment = a > 0xFFFFFFFF ? 0 : static_cast<UInt32>(a);
    return true;
}

// A test buffer placed at the alignment's offset past a page boundary.
class TestBuffer {
public:
    TestBuffer(UInt32 size, UInt32 alignment, UInt32 mode) : m_nonCached((mode & kNonCachedBit) != 0) {
        UInt32 total = alignment % kPage + size + kPage;
        mp_raw = m_nonCached ? static_cast<UInt8*>(dfs_MemNonCache::Alloc(total)) : new (std::nothrow) UInt8[total];
        if (mp_raw == nullptr) return;
        uintptr_t base = (reinterpret_cast<uintptr_t>(mp_raw) + kPage - 1) & ~uintptr_t{kPage - 1};
        mp_data = reinterpret_cast<UInt8*>(base) + alignment % kPage;
    }
    ~TestBuffer() {
        if (m_nonCached) dfs_MemNonCache::Free(mp_raw);
        else delete[] mp_raw;
    }
    TestBuffer(const TestBuffer&) = delete;
    TestBuffer& operator=(const TestBuffer&) = delete;
    UInt8* Data() const { return mp_data; }

private:
    bool m_nonCached;
    UInt8* mp_raw = nullptr;
    UInt8* mp_data = nullptr;
};

void put_line_dec(const char* label, UInt64 value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%llu\r\n", label, static_cast<unsigned long long>(value));
    MonLib::PutStr(text);
}

void put_mode(UInt32 mode) {
    MonLib::PutStr(" - OpenMode   = ");
    dfs_Debug::PrintOpenMode(1, mode);
    MonLib::PutCrLf();
}

void unrecognized(const char* word, void (*usage)()) {
    MonLib::PutStr("\r\n Unrecognize option : ");
    MonLib::PutStr(word);
    MonLib::PutCrLf();
    usage();
    PrintResult(1);
}

void read_usage() {
    MonLib::PutStr(" Read <FileName> [options...]\r\n"
                   "  -b [BufferSize] : Set BufferSize ex) 1M@2048\r\n"
                   "  -h              : this help\r\n"
                   "  -p              : Add omPassThrough\r\n"
                   "  -r              : Add omRealTime\r\n");
}

void mkfile_usage() {
    static const char* const kRows[][2] = {
        {"-a", "Add omAppend & Del omCreate"}, {"-b [BufferSize] ", "Set BufferSize ex) 1M@2048"},
        {"-c | -cc", "Add omCompulsionCreate"}, {"-e | -wes0", "Add omWriteErrSizeZero"},
        {"-et", "Add omEccAllocate"},          {"-f [FlushSize]", "Set FlushSize"},
        {"-h", "this help"},                   {"-lf", "Flush before close"},
        {"-menu", "Add omMenuForAVCHD"},       {"-nc", "Del omCreate"},
        {"-p | -pt", "Add omPassThrough"},     {"-q", "Quick Create"},
        {"-r | -rt", "Add omRealTime"},        {"-s [SeekPoint]", "Add SeekPoint"},
        {"-svob", "Add omSVOB"},               {"-t", "Add omTruncate"},
        {"-u2c", "omUse2byteCode"},
    };
    size_t width = 0;
    for (const auto& r : kRows) width = std::strlen(r[0]) > width ? std::strlen(r[0]) : width;
    for (const auto& r : kRows) {
        char text[96];
        std::snprintf(text, sizeof text, "  %-*s : %s\r\n", static_cast<int>(width), r[0], r[1]);
        MonLib::PutStr(text);
    }
}

}  // namespace

UInt32 MakeFile(dfs_If* drive, const char* name, UInt32 mode, const MkfileParam& p) {
    TestBuffer buffer(p.bufferSize, p.alignment, mode);
    if (buffer.Data() == nullptr) return dfs::ER_MEMORY_INSUFFICIENT;
    UInt8* data = buffer.Data();
    UInt32 handle = 0;
    UInt32 rc = dfs_Mcmd::Open(drive, name, mode, &handle);
    if (rc != 0) return rc;
    if (p.seekPoint != 0) {
        UInt64 position = 0;
        rc = drive->Seek(handle, dfs_Global::SEEK_FROM_CURRENT, static_cast<Int64>(p.seekPoint), &position);
        if (rc != 0) {
            drive->Close(handle, 1);
            return rc;
        }
    }
    for (UInt32 i = 0; i < p.bufferSize; ++i) data[i] = static_cast<UInt8>(i);
    UInt64 written = 0;
    for (UInt32 piece = 0; rc == 0 && written < p.fileSize; ++piece) {
        UInt32 n = p.fileSize - written < p.bufferSize ? static_cast<UInt32>(p.fileSize - written) : p.bufferSize;
        // The piece number, big-endian, in the first bytes: a reader can tell the pieces apart.
        UInt8 number[4] = {static_cast<UInt8>(piece >> 24), static_cast<UInt8>(piece >> 16),
                           static_cast<UInt8>(piece >> 8), static_cast<UInt8>(piece)};
        std::memcpy(data, number, n < 4 ? n : 4);
        UInt32 done = 0;
        if (p.flushSize != 0 && (written + n) % p.flushSize == 0) {
            rc = drive->WriteAndFlush(handle, data, n, &done);
            if (rc == 0) rc = drive->Flush(handle);
        } else {
            rc = drive->Write(handle, data, n, &done);
        }
        written += n;
    }
    if (rc != 0) {
        dfs_Global::VolumeInfo info{};
        if (drive->GetVolumeInfo(&info) == 0 && info.zero32 == 1) {
            MonLib::PutStr("#### WRITE ERROR & NEED RECOVERY ####\r\nExecute recovery....\r\n");
            MonLib::PutStr("Complete recovery! ErrCd = ");
            MonLib::PutHex(8, drive->Recovery());
            MonLib::PutCrLf();
        }
        dfs_Mcmd::CloseFile(drive, handle);
        return rc;
    }
    if (p.lastFlush) rc = drive->Flush(handle);
    UInt32 closed = dfs_Mcmd::CloseFile(drive, handle);
    return rc != 0 ? rc : closed;
}

int Mkfile(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 2 || strnlen(argv[1], 256) >= 256) {
        MonLib::PutCrLf();
        PrintResult(dfs::ER_INVALID_PARAMETER);
        return 1;
    }
    const char* name = argv[1];
    MonLib::PutStr(name);
    MonLib::PutSpace();
    MkfileParam p{};
    p.bufferSize = kDefaultBuffer;
    p.alignment = kPage;
    dfs_Global::VolumeInfo info{};
    if (drive->GetVolumeInfo(&info) == 0) {
        UInt32 ecc = info.eccSectors * info.sectorSize;
        if (ecc > p.bufferSize && ecc <= kBufferMax) p.bufferSize = ecc;
    }
    UInt32 mode = dfs::omCreate;
    bool quick = false;
    for (long i = 2; i < argc; ++i) {
        const char* w = argv[i];
        MonLib::PutStr(w);
        MonLib::PutSpace();
        UInt64 size = 0;
        UInt32 alignment = 0;
        bool hasAlignment = false;
        auto value = [&](UInt64* out) {
            if (i + 1 >= argc || !parse_size(argv[i + 1], "KMGSE", out, &alignment, &hasAlignment) || *out == 0) {
                return false;
            }
            ++i;
            MonLib::PutStr(argv[i]);
            MonLib::PutSpace();
            return true;
        };
        bool ok = true;
        if (i == 2 && w[0] != '-') {
            ok = parse_size(w, "KMGSE", &size, &alignment, &hasAlignment);
            p.fileSize = size;
        } else if (MprUtil_StrCaseCmp(w, "-a") == 0) {
            mode = (mode & ~UInt32{0x4}) | dfs::omAppend;
        } else if (MprUtil_StrCaseCmp(w, "-b") == 0) {
            ok = value(&size) && size <= kBufferMax;
            p.bufferSize = static_cast<UInt32>(size);
            p.alignment = hasAlignment && alignment >= 1 && alignment <= kPage ? alignment : kPage;
        } else if (MprUtil_StrCaseCmp(w, "-c") == 0 || MprUtil_StrCaseCmp(w, "-cc") == 0) {
            mode |= dfs::omCompulsionCreate;
        } else if (MprUtil_StrCaseCmp(w, "-e") == 0 || MprUtil_StrCaseCmp(w, "-wes0") == 0) {
            mode |= 0x80;
        } else if (MprUtil_StrCaseCmp(w, "-ea") == 0) {
            mode |= 0x100;
        } else if (MprUtil_StrCaseCmp(w, "-f") == 0) {
            ok = value(&size) && size <= 0xFFFFFFFF;
            p.flushSize = static_cast<UInt32>(size);
        } else if (MprUtil_StrCaseCmp(w, "-h") == 0) {
            MonLib::PutCrLf();
            mkfile_usage();
            PrintResult(0);
            return 1;
        } else if (MprUtil_StrCaseCmp(w, "-lf") == 0) {
            p.lastFlush = true;
        } else if (MprUtil_StrCaseCmp(w, "-menu") == 0) {
            mode |= dfs::omMenuForAVCHD;
        } else if (MprUtil_StrCaseCmp(w, "-nc") == 0) {
            mode = (mode & ~UInt32{0x4}) | dfs::omWrite;
        } else if (MprUtil_StrCaseCmp(w, "-p") == 0 || MprUtil_StrCaseCmp(w, "-pt") == 0) {
            mode |= dfs::omPassThrough;
        } else if (MprUtil_StrCaseCmp(w, "-q") == 0) {
            quick = true;
        } else if (MprUtil_StrCaseCmp(w, "-r") == 0 || MprUtil_StrCaseCmp(w, "-rt") == 0) {
            mode |= dfs::omReadTime;
        } else if (MprUtil_StrCaseCmp(w, "-s") == 0) {
            ok = value(&size);
            p.seekPoint = size;
        } else if (MprUtil_StrCaseCmp(w, "-svob") == 0) {
            mode |= 0xD300;
        } else if (MprUtil_StrCaseCmp(w, "-t") == 0) {
            mode |= dfs::omTruncate;
        } else if (MprUtil_StrCaseCmp(w, "-u2c") == 0) {
            mode |= 0x801;
        } else {
            ok = false;
        }
        if (ok && quick && (p.fileSize < 1 || p.fileSize > 0xFFFFFFFF)) ok = false;
        if (!ok) {
            unrecognized(w, mkfile_usage);
            return 1;
        }
    }
    MonLib::PutCrLf();
    if (quick) {
        p.seekPoint = p.fileSize - 1;
        p.fileSize = 1;
        p.bufferSize = 1;
    }
    MonLib::PutStr("Mkfile Parameter's\r\n - FileName   = ");
    MonLib::PutStr(name);
    MonLib::PutCrLf();
    put_line_dec(" - FileSize   = ", p.fileSize & 0xFFFFFFFF);
    put_line_dec(" - FlushSize  = ", p.flushSize);
    put_line_dec(" - SeekPoint  = ", p.seekPoint & 0xFFFFFFFF);
    put_line_dec(" - BufferSize = ", p.bufferSize);
    put_line_dec(" - Alignment  = ", p.alignment);
    MonLib::PutStr(p.lastFlush ? " - Last Flush = ON\r\n" : " - Last Flush = OFF\r\n");
    put_mode(mode);
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 rc = MakeFile(drive, name, mode, p);
    MonLib::PutCrLf();
    MprUtil_StopWatchStop(&watch);
    MonLib::PutStr(MprUtil_StopWatchTimeText("Mkfile time  :", &watch));
    MonLib::PutCrLf();
    MonLib::PutStr(MprUtil_StopWatchSpeedText("Mkfile speed :", p.fileSize, &watch));
    MonLib::PutCrLf();
    PrintResult(rc);
    return 1;
}

int Read(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    if (argc < 2) {
        MonLib::PutCrLf();
        return 1;
    }
    const char* name = argv[1];
    MonLib::PutStr(name);
    MonLib::PutSpace();
    UInt32 bufferSize = kDefaultBuffer, alignment = kPage, mode = 0;
    for (long i = 2; i < argc; ++i) {
        const char* w = argv[i];
        bool ok = true;
        if (std::strcmp(w, "-b") == 0) {
            UInt64 size = 0;
            UInt32 a = 0;
            bool hasAlignment = false;
            ok = i + 1 < argc && parse_size(argv[i + 1], "KMG", &size, &a, &hasAlignment) && size != 0 &&
                 size <= kBufferMax;
            if (ok) {
                ++i;
                bufferSize = static_cast<UInt32>(size);
                alignment = hasAlignment && a >= 1 && a <= kPage ? a : kPage;
                char text[40];
                std::snprintf(text, sizeof text, "-b %u@%u ", bufferSize, alignment);
                MonLib::PutStr(text);
            }
        } else if (std::strcmp(w, "-p") == 0) {
            mode |= dfs::omPassThrough;
        } else if (std::strcmp(w, "-r") == 0) {
            mode |= dfs::omReadTime;
        } else if (std::strcmp(w, "-h") == 0) {
            MonLib::PutCrLf();
            read_usage();
            return 1;
        } else {
            ok = false;
        }
        if (!ok) {
            unrecognized(w, read_usage);
            return 1;
        }
        if (std::strcmp(w, "-b") != 0) {
            MonLib::PutStr(w);
            MonLib::PutSpace();
        }
    }
    MonLib::PutCrLf();
    MprUtil_StopWatchRecord watch{};
    MprUtil_StopWatchStart(&watch);
    UInt32 handle = 0;
    UInt64 total = 0;
    UInt32 rc = dfs_Mcmd::Open(drive, name, mode | dfs::omRead, &handle);
    if (rc == 0) {
        UInt64 length = 0;
        rc = drive->GetFileLength(handle, &length);
        TestBuffer buffer(bufferSize, alignment, mode);
        if (rc == 0 && buffer.Data() == nullptr) rc = dfs::ER_MEMORY_INSUFFICIENT;
        if (rc == 0) {
            MonLib::PutStr("Read Parameter's\r\n - FileName   = ");
            MonLib::PutStr(name);
            MonLib::PutCrLf();
            put_line_dec(" - FileSize   = ", length & 0xFFFFFFFF);
            MonLib::PutStr(" - BufferAddr = ");
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(buffer.Data())));
            MonLib::PutCrLf();
            put_line_dec(" - BufferSize = ", bufferSize);
            put_line_dec(" - Alignment  = ", alignment);
            put_mode(mode);
            UInt32 done = bufferSize;
            while (rc == 0 && done == bufferSize) {
                rc = drive->Read(handle, buffer.Data(), bufferSize, &done);
                total += done;
            }
            if (rc == dfs::ER_END_OF_FILE) rc = 0;
        }
        UInt32 closed = dfs_Mcmd::CloseFile(drive, handle);
        if (rc == 0) rc = closed;
    }
    MonLib::PutCrLf();
    MprUtil_StopWatchStop(&watch);
    MonLib::PutStr(MprUtil_StopWatchTimeText("Read time  :", &watch));
    MonLib::PutCrLf();
    MonLib::PutStr(MprUtil_StopWatchSpeedText("Read speed :", total, &watch));
    MonLib::PutCrLf();
    if (rc != 0) PrintResult(rc);
    MonLib::PutCrLf();
    return 1;
}

int Fill(long argc, char** argv) {
    Echo(argv[0]);
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt64 reserve = 0;
    for (long i = 1; i < argc; ++i) {
        UInt64 size = 0;
        UInt32 a = 0;
        bool hasAlignment = false;
        MonLib::PutStr(argv[i]);
        MonLib::PutSpace();
        if (!parse_size(argv[i], "EGKMS", &size, &a, &hasAlignment) || hasAlignment) {
            MonLib::PutCrLf();
            PrintResult(dfs::ER_INVALID_PARAMETER);
            return 1;
        }
        reserve += size;
    }
    MonLib::PutCrLf();
    UInt32 rc = 0;
    UInt64 lastFree = 0, lastSize = 0;
    for (;;) {
        dfs_Global::VolumeInfo info{};
        UInt32 count = 0;
        if (drive->GetVolumeInfo(&info) != 0 || drive->Mkpath("\\FILL_DIR") != 0 ||
            drive->GetDirEntryCount(nullptr, &count) != 0) {
            rc = dfs::ER_UNSUCCESSFUL;
            break;
        }
        UInt64 freeBytes = UInt64{info.freeSpace[2]} * info.sectorSize;
        // A file that took (next to) no free space, as a host folder keeps a quick-created
        // file sparse, would make FILL run on for ever: half its size at least.
        if (lastSize != 0 && (freeBytes >= lastFree || lastFree - freeBytes < lastSize / 2)) {
            rc = dfs::ER_UNSUCCESSFUL;
            break;
        }
        if (freeBytes <= reserve) break;
        UInt64 size = freeBytes - reserve < 0x40000000 ? freeBytes - reserve : 0x40000000;
        if (info.sectorSize != 0) size -= size % info.sectorSize;
        if (size == 0) break;
        char name[16];
        std::snprintf(name, sizeof name, "DMY%05u.BIN", count % 100000);
        MkfileParam p{};
        p.fileSize = size;
        p.flushSize = 0xFFFFFFFF;
        p.bufferSize = kDefaultBuffer;
        p.alignment = kPage;
        UInt32 mode = 0x1706;
        bool quick = info.ftIndex == 0 || info.ftIndex == 1 || (info.ftIndex == 5 && (info.capability & 1) != 0);
        if (quick) {
            mode = dfs::omCreate;
            p.seekPoint = size - 1;
            p.fileSize = 1;
            p.bufferSize = 1;
        }
        rc = MakeFile(drive, name, mode, p);
        if (rc == dfs::ER_LIMIT_OF_FILE_LENGTH && quick) {
            // The card's file system seeks no further than a file's end, so it refuses the
            // quick create: the file is written whole over the empty one.
            p.fileSize = size;
            p.seekPoint = 0;
            p.bufferSize = kDefaultBuffer;
            rc = MakeFile(drive, name, dfs::omCreate | dfs::omTruncate, p);
        }
        if (rc != 0) break;
        lastFree = freeBytes;
        lastSize = size;
    }
    PrintResult(rc);
    MonLib::PutCrLf();
    return 1;
}

namespace {

constexpr UInt32 kMemTestHalf = 0x80000;  // one read of a round, half of the 1 MiB buffer
constexpr int kConsoleCtrlC = 3;

void memtest_line(const char* text) {
    MonLib::PutStr("[DFS] ");
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

}  // namespace

int MemTest(long argc, char** argv) {
    const char* name = argc >= 2 ? argv[1] : "\\AVCHD\\BDMV\\STREAM\\00000.MTS";
    Echo(argv[0]);
    MonLib::PutStr(name);
    MonLib::PutCrLf();
    dfs_If* drive = CurrentDrive();
    if (drive == nullptr) return 1;
    UInt8* buffer = static_cast<UInt8*>(dfs_MemNonCache::Alloc(2 * kMemTestHalf));
    if (buffer == nullptr) {
        memtest_line("## allocate error ##");
        return 1;
    }
    std::memset(buffer, 0, 2 * kMemTestHalf);  // a file shorter than a half leaves both tails equal
    UInt32 handle = 0;
    UInt32 done = 0;
    if (drive->Open(name, dfs::omRead | dfs::omPassThrough, &handle) != 0) {
        dfs_MemNonCache::Free(buffer);
        return 1;
    }
    if (drive->Read(handle, buffer, kMemTestHalf, &done) != 0) {
        dfs_Mcmd::CloseFile(drive, handle);
        dfs_MemNonCache::Free(buffer);
        return 1;
    }
    UInt8* second = buffer + kMemTestHalf;
    // The rounds go on until one finds a difference. A console holds its one command line
    // for as long, so Ctrl-C typed at the console ends them too.
    for (UInt32 round = 1;; ++round) {
        MonLib::PutStr("[DFS] @@ count = ");
        MonLib::PutHex(8, round);
        MonLib::PutCrLf();
        bool differs = false;
        UInt64 at = 0;
        if (drive->Seek(handle, 0, 0, &at) == 0 && drive->Read(handle, second, kMemTestHalf, &done) == 0) {
            for (UInt32 i = 0; i < kMemTestHalf; ++i) {
                if (buffer[i] == second[i]) continue;
                differs = true;
                MonLib::PutStr("## offset = ");
                MonLib::PutHex(8, i);
                MonLib::PutStr("  ");
                MonLib::PutHex(8, buffer[i]);
                MonLib::PutStr("  ");
                MonLib::PutHex(8, second[i]);
                MonLib::PutCrLf();
            }
        }
        if (differs) break;
        MonLib::WaitOutput();  // the console drains between rounds, and a key can come in
        bool stop = false;
        for (int c; (c = MonLib::GetChar()) >= 0;) stop = stop || c == kConsoleCtrlC;
        if (stop) break;
    }
    memtest_line("## comp error ##");
    drive->Close(handle, 1);
    dfs_MemNonCache::Free(buffer);
    return 1;
}

}  // namespace dfs_mcmd
