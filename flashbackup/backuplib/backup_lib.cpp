#include "flashbackup/backuplib/backup_lib.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/bkup/bkup.h"

namespace {

enum NblSub : UInt32 {
    kSubGetEep = 256,
    kSubSetEep = 257,
    kSubGetNbd = 258,
    kSubSetNbd = 259,
    kSubEntryCallback = 260,
    kSubInit = 261,
    kSubCallback = 262,
    kSubFlush = 263,
};

constexpr UInt32 kEchoLevelItem = 0x0101E500;

void nbl_event(UInt32 sub, UInt32 a, UInt32 b, UInt32 c) { log::Put(16, BackupLib::kLogMain, sub, a & 0xFFFF, b & 0xFFFF, c & 0xFFFF); }

void nbl_store_failure(UInt32 sub, UInt32 code, int32_t storeValue) {
    nbl_event(sub, code >> 16, code & 0xFFFF, static_cast<UInt32>(storeValue) & 0xFFFF);
}

// The wrapper's formatter: %d unsigned, %i signed, %s (128 characters at most), %x in 8
// hexadecimal digits or in N after "%0N"; any other character after '%' is printed itself.
void nbl_format(const char* format, va_list args) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            MonLib::PutChar(static_cast<unsigned char>(*p));
            continue;
        }
        ++p;
        if (*p == '\0') break;
        UInt32 digits = 8;
        if (*p == '0') {
            if (p[1] >= '0' && p[1] <= '9') {
                digits = static_cast<UInt32>(p[1] - '0');
                p += 2;
            } else {
                ++p;
            }
            while (*p >= '0' && *p <= '9') ++p;
            if (*p == '\0') break;
        }
        switch (*p) {
        case 'd': MonLib::PutDec(va_arg(args, unsigned int)); break;
        case 'i': {
            int v = va_arg(args, int);
            if (v < 0) {
                MonLib::PutChar('-');
                MonLib::PutDec(0u - static_cast<UInt32>(v));
            } else {
                MonLib::PutDec(static_cast<UInt32>(v));
            }
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            for (int i = 0; s != nullptr && s[i] != '\0' && i < 128; ++i) MonLib::PutChar(static_cast<unsigned char>(s[i]));
            break;
        }
        case 'x': MonLib::PutHex(digits == 0 ? 1 : digits, va_arg(args, unsigned int)); break;
        default: MonLib::PutChar(static_cast<unsigned char>(*p)); break;
        }
    }
}

}  // namespace

void backupLib_Mcmd::VPrint(const char* format, va_list args) { nbl_format(format, args); }

namespace {

bool nbl_error_on() { return backupLib_Mcmd::m_errorFlg || backupLib_Mcmd::m_debugFlg; }

}  // namespace

bool backupLib_Mcmd::m_debugFlg = false;
bool backupLib_Mcmd::m_errorFlg = false;
bool backupLib_Mcmd::m_mCmdFlg = false;
MonFltTbl backupLib_Mcmd::m_NBLFilter[4] = {
    {"Debug", &backupLib_Mcmd::m_debugFlg},
    {"Error", &backupLib_Mcmd::m_errorFlg},
    {"MCmd", &backupLib_Mcmd::m_mCmdFlg},
    {nullptr, nullptr},
};

#define NBL_CHANNEL(name, on, crlf)           \
    void backupLib_Mcmd::name(const char* format, ...) { \
        if (!(on)) return;                    \
        va_list args;                         \
        va_start(args, format);               \
        nbl_format(format, args);             \
        va_end(args);                         \
        if (crlf) MonLib::PutCrLf();          \
    }
NBL_CHANNEL(ErrorPrint, nbl_error_on(), false)
NBL_CHANNEL(ErrorPrintLn, nbl_error_on(), true)
NBL_CHANNEL(DebugPrint, m_debugFlg, false)
NBL_CHANNEL(DebugPrintLn, m_debugFlg, true)
NBL_CHANNEL(MCmdPrint, m_mCmdFlg, false)
NBL_CHANNEL(MCmdPrintLn, m_mCmdFlg, true)
#undef NBL_CHANNEL

bool BackupLib::IsEepId(UInt32 item) { return item - 0x01010000u <= 0xFF00u || item - 0x0100D000u <= 0x2F00u; }

UInt32 BackupLib::GetEepData(UInt32 item, UInt32 length, void* buffer) {
    if (!IsEepId(item) || buffer == nullptr) {
        backupLib_Mcmd::DebugPrintLn("[NBL] GetEepData() Illegal Param ID:%08x   p_buff:%08x", item,
                                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(buffer)));
        nbl_event(kSubGetEep, 0, 1, 0);
        return kIllegalParam;
    }
    int32_t rc = Bkup_pread(item, buffer, length);
    if (rc < 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] GetEepData() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc), kStoreError);
        nbl_store_failure(kSubGetEep, kStoreError, rc);
        return kStoreError;
    }
    return kOk;
}

UInt32 BackupLib::SetEepData(UInt32 item, UInt32 length, const void* buffer) {
    if (!IsEepId(item) || buffer == nullptr) {
        backupLib_Mcmd::DebugPrintLn("[NBL] SetEepData() Illegal Param ID:%08x   p_buff:%08x", item,
                                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(buffer)));
        nbl_event(kSubSetEep, 0, 1, 0);
        return kIllegalParam;
    }
    int32_t rc = Bkup_pwrite(item, buffer, length);
    if (rc < 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] SetEepData() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc), kWriteError);
        nbl_store_failure(kSubSetEep, kWriteError, rc);
        return kWriteError;
    }
    return kOk;
}

UInt32 BackupLib::GetNormalBackupData(UInt32 item, UInt32 length, void* buffer) {
    if (item != 0 || buffer == nullptr) {
        backupLib_Mcmd::DebugPrintLn("[NBL] GetNormalBackupData() Illegal Param ID:%08x   p_buff:%08x", item,
                                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(buffer)));
        nbl_event(kSubGetNbd, 0, 1, 0);
        return kIllegalParam;
    }
    int32_t rc = Bkup_pread(0, buffer, length);
    if (rc < 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] GetNormalBackupData() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc),
                                     kStoreError);
        nbl_store_failure(kSubGetNbd, kStoreError, rc);
        return kStoreError;
    }
    return kOk;
}

UInt32 BackupLib::SetNormalBackupData(UInt32 item, UInt32 length, const void* buffer) {
    if (item != 0 || buffer == nullptr) {
        backupLib_Mcmd::DebugPrintLn("[NBL] SetNormalBackupData() Illegal Param ID:%08x   p_buff:%08x", item,
                                     static_cast<unsigned int>(reinterpret_cast<uintptr_t>(buffer)));
        nbl_event(kSubSetNbd, 0, 1, 0);
        return kIllegalParam;
    }
    int32_t rc = Bkup_pwrite(0, buffer, length);
    if (rc < 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] SetNormalBackupData() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc),
                                     kWriteError);
        nbl_store_failure(kSubSetNbd, kWriteError, rc);
        return kWriteError;
    }
    return kOk;
}

UInt32 BackupLib::Init() {
    int32_t rc = Bkup_init();
    if (rc != 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] Init() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc), kInitError);
        nbl_store_failure(kSubInit, kInitError, rc);
        return kInitError;
    }
    return kOk;
}

UInt32 BackupLib::EntryCallbackFunction() {
    int32_t rc = Bkup_init_async(1, BackupCallback);
    if (rc < 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] EntryCallbackFunction() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc),
                                     kCallbackError);
        nbl_store_failure(kSubEntryCallback, kCallbackError, rc);
        return kCallbackError;
    }
    return kOk;
}

UInt32 BackupLib::Flush() {
    int32_t rc = Bkup_flush(1, BackupCallback);
    if (rc < 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] Flush() bkupErr:%08x   Error:%08x", static_cast<unsigned int>(rc), kFlushError);
        nbl_store_failure(kSubFlush, kFlushError, rc);
        return kFlushError;
    }
    backupLib_Mcmd::DebugPrintLn("[NBL] Flush() uniqueID:%08x", static_cast<unsigned int>(rc));
    return kOk;
}

int32_t BackupLib::BackupCallback(int32_t error, uint32_t uniqueId) {
    if (error != 0) {
        backupLib_Mcmd::ErrorPrintLn("[NBL] BackupCallback() error:%08x  uniqueID:%08x", static_cast<unsigned int>(error), uniqueId);
        nbl_event(kSubCallback, static_cast<UInt32>(error) >> 16, static_cast<UInt32>(error) & 0xFFFF, uniqueId & 0xFFFF);
    } else {
        backupLib_Mcmd::DebugPrintLn("[NBL] BackupCallback() error:%08x  uniqueID:%08x", 0u, uniqueId);
    }
    return 0;
}

// ---- console ------------------------------------------------------------------------------

namespace {

constexpr UInt32 kNblBuffer = 512;

UInt32 nbl_eep_id(UInt32 page, UInt32 address) { return 0x01000000u | (page << 16) | (address << 8); }

void nbl_header() {
    backupLib_Mcmd::MCmdPrintLn("    | +0 +1 +2 +3 +4 +5 +6 +7 | +8 +9 +A +B +C +D +E +F");
    backupLib_Mcmd::MCmdPrintLn("    +-------------------------+------------------------");
}

int nbl_init(long, char** argv) {
    backupLib_Mcmd::MCmdPrintLn("%s ", argv[0]);
    BackupLib::Init();
    return 1;
}

int nbl_flush(long, char** argv) {
    backupLib_Mcmd::MCmdPrintLn("%s ", argv[0]);
    BackupLib::Flush();
    return 1;
}

int nbl_get_eep(long argc, char** argv) {
    if (argc < 3) {
        backupLib_Mcmd::MCmdPrintLn("GetEep [PAGE(HEX)] [ADDRESS(HEX)]");
        return 0;
    }
    UInt8* buffer = new (std::nothrow) UInt8[kNblBuffer];
    if (buffer == nullptr) return 1;
    std::memset(buffer, 0, kNblBuffer);
    backupLib_Mcmd::MCmdPrintLn("%s page:0x%s address:0x%s", argv[0], argv[1], argv[2]);
    UInt32 id = nbl_eep_id(MprUtil_HexToInt(argv[1]), MprUtil_HexToInt(argv[2]));
    backupLib_Mcmd::MCmdPrintLn("id:0x%08x", id);
    if (BackupLib::GetEepData(id, 1, buffer) == 0) {
        nbl_header();
        backupLib_Mcmd::MCmdPrint(" %01x0 |", 0u);
        backupLib_Mcmd::MCmdPrint(" %02x", static_cast<unsigned int>(buffer[0]));
        backupLib_Mcmd::MCmdPrintLn("\r\n");
    }
    backupLib_Mcmd::MCmdPrintLn("\r\n");
    delete[] buffer;
    return 1;
}

int nbl_get_eep_all(long, char** argv) {
    UInt8* buffer = new (std::nothrow) UInt8[kNblBuffer];
    if (buffer == nullptr) return 1;
    backupLib_Mcmd::MCmdPrintLn("%s", argv[0]);
    struct Pass {
        UInt32 first;
        UInt32 count;
        const char* label;
    };
    const Pass passes[2] = {{0x0100D000, 48, " Page 01"}, {0x01010000, 256, " Page 04"}};
    for (const Pass& pass : passes) {
        std::memset(buffer, 0, kNblBuffer);
        bool failed = false;
        for (UInt32 i = 0; i < pass.count; ++i) {
            if (i % 256 == 0) {
                backupLib_Mcmd::MCmdPrintLn("\r\n");
                backupLib_Mcmd::MCmdPrintLn(pass.label);
                nbl_header();
            }
            UInt32 id = pass.first + i * 0x100;
            if (BackupLib::GetEepData(id, 1, buffer + i) != 0) {
                backupLib_Mcmd::MCmdPrintLn("GetEepError!! id = 0x%08x", id);
                failed = true;
                break;
            }
            if (i % 16 == 15) {
                const UInt8* r = buffer + i - 15;
                backupLib_Mcmd::MCmdPrintLn(
                    " %01x0 | %02x %02x %02x %02x %02x %02x %02x %02x | %02x %02x %02x %02x %02x %02x %02x %02x ",
                    (i / 16) % 16, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13],
                    r[14], r[15]);
            }
        }
        if (failed && pass.first == passes[1].first) break;
    }
    backupLib_Mcmd::MCmdPrintLn("\r\n");
    delete[] buffer;
    return 1;
}

int nbl_set_eep(long argc, char** argv) {
    if (argc < 4) {
        backupLib_Mcmd::MCmdPrintLn("SetEep [PAGE(HEX)] [ADDRESS(HEX)] [DATA(HEX 1Byte)]");
        return 0;
    }
    UInt8* buffer = new (std::nothrow) UInt8[kNblBuffer];
    if (buffer == nullptr) return 1;
    std::memset(buffer, 0, kNblBuffer);
    backupLib_Mcmd::MCmdPrintLn("%s page:0x%s address:0x%s data:0x%s", argv[0], argv[1], argv[2], argv[3]);
    UInt32 id = nbl_eep_id(MprUtil_HexToInt(argv[1]), MprUtil_HexToInt(argv[2]));
    backupLib_Mcmd::MCmdPrintLn("id:0x%08x", id);
    buffer[0] = static_cast<UInt8>(MprUtil_HexToInt(argv[3]));
    BackupLib::SetEepData(id, 1, buffer);
    delete[] buffer;
    return 1;
}

int nbl_get_nbd(long argc, char** argv) {
    if (argc < 3) {
        backupLib_Mcmd::MCmdPrintLn("GetNBD [ID(HEX)] [SIZE(DEC)]");
        return 0;
    }
    UInt8* buffer = new (std::nothrow) UInt8[kNblBuffer];
    if (buffer == nullptr) return 1;
    std::memset(buffer, 0, kNblBuffer);
    backupLib_Mcmd::MCmdPrintLn("%s %s %s", argv[0], argv[1], argv[2]);
    UInt32 size = MprUtil_DecToInt(argv[2]);
    if (BackupLib::GetNormalBackupData(MprUtil_HexToInt(argv[1]), size & 0xFF, buffer) == 0) {
        // Only the buffer is dumped: a larger size stops at its end.
        if (size > kNblBuffer) size = kNblBuffer;
        nbl_header();
        for (UInt32 i = 0; i < size; i += 16) {
            if (size - i >= 16) {
                backupLib_Mcmd::MCmdPrint(" %01x0 | ", (i / 16) % 16);
                for (UInt32 j = 0; j < 16; ++j) backupLib_Mcmd::MCmdPrint("%02x ", static_cast<unsigned int>(buffer[i + j]));
                backupLib_Mcmd::MCmdPrintLn("");
            } else {
                backupLib_Mcmd::MCmdPrint(" %01x0 |", (i / 16) % 16);
                for (UInt32 j = 0; i + j < size; ++j) {
                    if (j == 8) backupLib_Mcmd::MCmdPrint(" |");
                    backupLib_Mcmd::MCmdPrint(" %02x", static_cast<unsigned int>(buffer[i + j]));
                }
                backupLib_Mcmd::MCmdPrintLn("\r\n");
            }
        }
    }
    delete[] buffer;
    return 1;
}

int nbl_set_nbd(long argc, char** argv) {
    if (argc < 4) {
        backupLib_Mcmd::MCmdPrintLn(
            "SetNBD [ID(HEX)] [SIZE(DEC)] [DATA(HEX 1BYTE)] [DATA(HEX 1BYTE)] ....(16BYTE) ");
        return 0;
    }
    UInt8* buffer = new (std::nothrow) UInt8[kNblBuffer];
    if (buffer == nullptr) return 1;
    std::memset(buffer, 0, kNblBuffer);
    backupLib_Mcmd::MCmdPrintLn("%s %s %s %s ...", argv[0], argv[1], argv[2], argv[3]);
    for (long i = 3; i < argc && i - 3 < static_cast<long>(kNblBuffer); ++i) buffer[i - 3] = static_cast<UInt8>(MprUtil_HexToInt(argv[i]));
    BackupLib::SetNormalBackupData(MprUtil_HexToInt(argv[1]), MprUtil_DecToInt(argv[2]) & 0xFF, buffer);
    delete[] buffer;
    return 1;
}

}  // namespace

const MonCmdTbl backupLib_Mcmd::a_cmdSubTabNBL[] = {
    {"Init", nbl_init, "Entry Callback Function & Initialize"},
    {"Flush", nbl_flush, "Memory data flush to NAND"},
    {"GetEep", nbl_get_eep, "Get Eep Data"},
    {"GetEepAll", nbl_get_eep_all, "Get Eep All Data"},
    {"SetEep", nbl_set_eep, "Set Eep Data"},
    {"GetNBD", nbl_get_nbd, "Get Normal Backup Data"},
    {"SetNBD", nbl_set_nbd, "Set Normal Backup Data"},
    {nullptr, nullptr, nullptr},
};

int backupLib_Mcmd::BackupLib(long argc, char** argv) {
    MCmdPrint("NBL ");
    return MonLib::ExecSubCmd(a_cmdSubTabNBL, argc - 1, argv + 1);
}

void backupLib_Mcmd::Initialize() {
    MonLib::AddCmd("NBL", backupLib_Mcmd::BackupLib, "NBL: ");
    MonLib::AddFilterGroup("NBL", m_NBLFilter);
    UInt8 level = 0;
    if (::BackupLib::GetEepData(kEchoLevelItem, 1, &level) != 0) level = 0;
    MonLib::SetFilterFlag("NBL", nullptr, level != 0 ? 3 : 2);
}
