#include "mpr/utils/mon_debug_rw.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstdio>

#include "mpr/codec/codec_drv.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/posix/posix.h"

bool MonDebugRW::mb_opened = false;
int MonDebugRW::m_fd = -1;
UInt8* MonDebugRW::mp_buffer = nullptr;
UInt32 MonDebugRW::mp_bufSize = 0;
dfs_If* MonDebugRW::mp_dfs = nullptr;
UInt32 MonDebugRW::m_dfsHandle = 0;

namespace {

constexpr UInt32 kSector = 512;
const char* const kCardDevices[] = {"/dev/vxm", "/dev/vx1", "/dev/vx"};

const char* error_text(UInt32 result, bool opening) {
    switch (result) {
    case MonDebugRW::kOpenState: return opening ? "ERROR : Already opened" : "ERROR : Not opened";
    case MonDebugRW::kIllegalParameter: return "ERROR : Illegal parameter";
    case MonDebugRW::kMemDriver: return "ERROR : Failed to open memory driver";
    case MonDebugRW::kMapFailed: return "ERROR : Failed to map memory";
    case MonDebugRW::kNoDfs: return "ERROR : Failed to get dfs instance";
    case MonDebugRW::kCreateFailed: return "ERROR : Failed to create file";
    case MonDebugRW::kOpenFailed: return "ERROR : Failed to open file";
    case MonDebugRW::kReadFailed: return "ERROR : Failed to read file";
    case MonDebugRW::kWriteFailed: return "ERROR : Failed to write file";
    case MonDebugRW::kCloseFailed: return "ERROR : Failed to close file";
    default: return nullptr;
    }
}

UInt32 report(UInt32 result, UInt32 kind) {
    if (const char* text = error_text(result, kind == CodecDrv::kOpen)) {
        MonLib::PutStr(text);
        MonLib::PutCrLf();
    }
    return result;
}

void put_args(const char* call, const UInt32* values, const UInt32* digits, int n) {
    MonLib::PutStr(call);
    MonLib::PutStr("( ");
    for (int i = 0; i < n; ++i) {
        if (i > 0) MonLib::PutStr(", ");
        MonLib::PutHex(digits[i], values[i]);
    }
    MonLib::PutStr(" )\r\n");
}

// Offset a sector multiple, size a non-zero sector multiple, both inside the window.
bool in_window(UInt32 offset, UInt32 size, UInt32 window) {
    return offset % kSector == 0 && size != 0 && size % kSector == 0 && offset <= window && size <= window - offset;
}

bool parse_args(long argc, char** argv, int n, UInt32* out) {
    if (argc < n + 1) return false;
    for (int i = 0; i < n; ++i) out[i] = MprUtil_HexToInt(argv[i + 1]);
    return true;
}

int sub_open(long argc, char** argv) {
    UInt32 a[4];
    if (!parse_args(argc, argv, 4, a)) {
        MonLib::PutStr("DRW OPEN [P.ADDR] [SIZE] [NO] [MODE]\r\n");
        return 0;
    }
    UInt32 result = IPCM::Open(a[0], a[1], a[2], a[3]);
    CodecDrv::SendAVConDebugResponse(result, CodecDrv::kOpen);
    return result == 0 ? 1 : 0;
}

int sub_read(long argc, char** argv) {
    UInt32 a[2];
    if (!parse_args(argc, argv, 2, a)) {
        MonLib::PutStr("DRW READ [OFFSET] [SIZE]\r\n");
        return 0;
    }
    UInt32 result = IPCM::Read(a[0], a[1]);
    CodecDrv::SendAVConDebugResponse(result, CodecDrv::kRead);
    return result == 0 ? 1 : 0;
}

int sub_write(long argc, char** argv) {
    UInt32 a[2];
    if (!parse_args(argc, argv, 2, a)) {
        MonLib::PutStr("DRW WRITE [OFFSET] [SIZE]\r\n");
        return 0;
    }
    UInt32 result = IPCM::Write(a[0], a[1]);
    CodecDrv::SendAVConDebugResponse(result, CodecDrv::kWrite);
    return result == 0 ? 1 : 0;
}

int sub_close(long, char**) {
    UInt32 result = IPCM::Close();
    CodecDrv::SendAVConDebugResponse(result, CodecDrv::kClose);
    return result == 0 ? 1 : 0;
}

const MonCmdTbl m_cmdSubTbl[] = {
    {"OPEN", sub_open, "DRW OPEN [P.ADDR] [SIZE] [NO] [MODE]"},
    {"READ", sub_read, "DRW READ [OFFSET] [SIZE]"},
    {"WRITE", sub_write, "DRW WRITE [OFFSET] [SIZE]"},
    {"CLOSE", sub_close, "DRW CLOSE"},
    {nullptr, nullptr, nullptr},
};

int inject(const char* line) {
    for (const char* p = line; *p != '\0'; ++p) {
        if (MonLib::InjectChar(static_cast<unsigned char>(*p)) < 0) return 0;
    }
    return 1;
}

}  // namespace

UInt32 IPCM::Open(UInt32 physical, UInt32 size, UInt32 number, UInt32 mode) {
    const UInt32 values[] = {physical, size, number, mode};
    const UInt32 digits[] = {8, 8, 4, 2};
    put_args("IPCM::Open", values, digits, 4);
    if (MonDebugRW::mb_opened) return report(MonDebugRW::kOpenState, CodecDrv::kOpen);
    if (physical == 0 || (physical & 0xFFF) != 0 || size == 0 || size % kSector != 0) {
        return report(MonDebugRW::kIllegalParameter, CodecDrv::kOpen);
    }
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return report(MonDebugRW::kMemDriver, CodecDrv::kOpen);
    void* window = posix::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, physical);
    if (window == MAP_FAILED || window == nullptr) {
        posix::close(fd);
        return report(MonDebugRW::kMapFailed, CodecDrv::kOpen);
    }
    dfs_If* dfs = nullptr;
    for (const char* device : kCardDevices) {
        if ((dfs = dfs_If::FindByDeviceName(device)) != nullptr) break;
    }
    UInt32 result = MonDebugRW::kOk;
    UInt32 handle = 0;
    if (dfs == nullptr) {
        result = MonDebugRW::kNoDfs;
    } else {
        char name[16];
        std::snprintf(name, sizeof name, "\\FILE%04X.DAT", number & 0xFFFF);
        UInt32 flags = (mode & 0x80) == 0 ? 1 : (mode & 0x20) == 0 ? 18 : 66;
        UInt32 rc = dfs->Open(name, flags, &handle);
        if (rc == dfs_If::kNoFile) result = dfs->Open(name, 6, &handle) == 0 ? MonDebugRW::kOk : MonDebugRW::kCreateFailed;
        else if (rc != 0) result = MonDebugRW::kOpenFailed;
    }
    if (result != MonDebugRW::kOk) {
        posix::munmap(window, size);
        posix::close(fd);
        return report(result, CodecDrv::kOpen);
    }
    MonDebugRW::m_fd = fd;
    MonDebugRW::mp_buffer = static_cast<UInt8*>(window);
    MonDebugRW::mp_bufSize = size;
    MonDebugRW::mp_dfs = dfs;
    MonDebugRW::m_dfsHandle = handle;
    MonDebugRW::mb_opened = true;
    return MonDebugRW::kOk;
}

UInt32 IPCM::Read(UInt32 offset, UInt32 size) {
    const UInt32 values[] = {offset, size};
    const UInt32 digits[] = {8, 8};
    put_args("IPCM::Read", values, digits, 2);
    if (!MonDebugRW::mb_opened) return report(MonDebugRW::kOpenState, CodecDrv::kRead);
    if (!in_window(offset, size, MonDebugRW::mp_bufSize)) return report(MonDebugRW::kIllegalParameter, CodecDrv::kRead);
    UInt32 done = 0;
    if (MonDebugRW::mp_dfs->Read(MonDebugRW::m_dfsHandle, MonDebugRW::mp_buffer + offset, size, &done) != 0) {
        return report(MonDebugRW::kReadFailed, CodecDrv::kRead);
    }
    return MonDebugRW::kOk;
}

UInt32 IPCM::Write(UInt32 offset, UInt32 size) {
    const UInt32 values[] = {offset, size};
    const UInt32 digits[] = {8, 8};
    put_args("IPCM::Write", values, digits, 2);
    if (!MonDebugRW::mb_opened) return report(MonDebugRW::kOpenState, CodecDrv::kWrite);
    if (!in_window(offset, size, MonDebugRW::mp_bufSize)) return report(MonDebugRW::kIllegalParameter, CodecDrv::kWrite);
    UInt32 done = 0;
    if (MonDebugRW::mp_dfs->Write(MonDebugRW::m_dfsHandle, MonDebugRW::mp_buffer + offset, size, &done) != 0) {
        return report(MonDebugRW::kWriteFailed, CodecDrv::kWrite);
    }
    return MonDebugRW::kOk;
}

UInt32 IPCM::Close() {
    MonLib::PutStr("IPCM::Close()\r\n");
    if (!MonDebugRW::mb_opened) return report(MonDebugRW::kOpenState, CodecDrv::kClose);
    MonDebugRW::mb_opened = false;
    UInt32 result = MonDebugRW::kOk;
    if (MonDebugRW::mp_dfs->Close(MonDebugRW::m_dfsHandle, 0) != 0) {
        MonDebugRW::mp_dfs->Close(MonDebugRW::m_dfsHandle, 1);
        result = MonDebugRW::kCloseFailed;
    }
    posix::munmap(MonDebugRW::mp_buffer, MonDebugRW::mp_bufSize);
    posix::close(MonDebugRW::m_fd);
    MonDebugRW::mp_buffer = nullptr;
    MonDebugRW::mp_bufSize = 0;
    MonDebugRW::m_fd = -1;
    MonDebugRW::mp_dfs = nullptr;
    return report(result, CodecDrv::kClose);
}

void MonDebugRW::Init() {
    mb_opened = false;
    MonLib::AddCmd("DRW", ExecCmdDRW, "DRW");
}

int MonDebugRW::ExecCmdDRW(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }

int MonDebugRW::SendOpen(UInt32 physical, UInt32 size, UInt32 number, UInt32 mode) {
    char line[48];
    std::snprintf(line, sizeof line, "DRW OPEN %08X %08X %04X %02X\r\n", physical, size, number & 0xFFFF, mode & 0xFF);
    return inject(line);
}

int MonDebugRW::SendRead(UInt32 offset, UInt32 size) {
    char line[40];
    std::snprintf(line, sizeof line, "DRW READ %08X %08X\r\n", offset, size);
    return inject(line);
}

int MonDebugRW::SendWrite(UInt32 offset, UInt32 size) {
    char line[40];
    std::snprintf(line, sizeof line, "DRW WRITE %08X %08X\r\n", offset, size);
    return inject(line);
}

int MonDebugRW::SendClose() { return inject("DRW CLOSE\r\n"); }
