/*
 * Runs the DRW console command, which copies data between a file on the memory card and a window
 * of physical memory mapped through /dev/mem. A sub-command handler parses its hex arguments,
 * calls the matching IPCM method and sends the result to the codec driver. Open fills the static
 * members of dfs_Drw with the mapping and the file handle; Read and Write need them and Close
 * releases them. These statics hold a single transfer, so a second Open is refused until Close has
 * run.
 */
#include "mpr/dfs/dfs_drw.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstdio>

#include "mpr/codec/codec_drv.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/posix/posix.h"

bool dfs_Drw::mb_opened = false;
int dfs_Drw::m_fd = -1;
UInt8* dfs_Drw::mp_buffer = nullptr;
UInt32 dfs_Drw::mp_bufSize = 0;
dfs_If* dfs_Drw::mp_dfs = nullptr;
UInt32 dfs_Drw::m_dfsHandle = 0;

namespace {

constexpr UInt32 kSector = 512;
// Tried in this order by IPCM::Open; the first name for which a dfs_If is found wins.
const char* const kCardDevices[] = {"/dev/vxm", "/dev/vx1", "/dev/vx"};

// kOpenState is one code with two meanings, so the caller says through opening which text fits.
// Codes without a text, kOk among them, give null, and report then prints nothing.
const char* error_text(UInt32 result, bool opening) {
    switch (result) {
    case dfs_Drw::kOpenState: return opening ? "ERROR : Already opened" : "ERROR : Not opened";
    case dfs_Drw::kIllegalParameter: return "ERROR : Illegal parameter";
    case dfs_Drw::kMemDriver: return "ERROR : Failed to open memory driver";
    case dfs_Drw::kMapFailed: return "ERROR : Failed to map memory";
    case dfs_Drw::kNoDfs: return "ERROR : Failed to get dfs instance";
    case dfs_Drw::kCreateFailed: return "ERROR : Failed to create file";
    case dfs_Drw::kOpenFailed: return "ERROR : Failed to open file";
    case dfs_Drw::kReadFailed: return "ERROR : Failed to read file";
    case dfs_Drw::kWriteFailed: return "ERROR : Failed to write file";
    case dfs_Drw::kCloseFailed: return "ERROR : Failed to close file";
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
    // The size is compared with window - offset, which cannot wrap because offset <= window was
    // tested just before; offset + size could pass 32 bits. With a window of 0x10000 and offset
    // 0xFE00, size 0x200 fits and 0x400 does not.
    return offset % kSector == 0 && size != 0 && size % kSector == 0 && offset <= window && size <= window - offset;
}

bool parse_args(long argc, char** argv, int n, UInt32* out) {
    // argv[0] is the sub-command's own name, so n values need an argc of at least n + 1. Surplus
    // arguments are ignored.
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
    // The response goes out for failures too, while a line with too few arguments only prints the
    // usage text and sends none.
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

}  // namespace

UInt32 IPCM::Open(UInt32 physical, UInt32 size, UInt32 number, UInt32 mode) {
    const UInt32 values[] = {physical, size, number, mode};
    const UInt32 digits[] = {8, 8, 4, 2};
    put_args("IPCM::Open", values, digits, 4);
    if (dfs_Drw::mb_opened) return report(dfs_Drw::kOpenState, CodecDrv::kOpen);
    // mmap takes its file offset only in whole pages, hence the test of the low 12 bits of the
    // address. The size follows the sector rule of in_window.
    if (physical == 0 || (physical & 0xFFF) != 0 || size == 0 || size % kSector != 0) {
        return report(dfs_Drw::kIllegalParameter, CodecDrv::kOpen);
    }
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return report(dfs_Drw::kMemDriver, CodecDrv::kOpen);
    void* window = posix::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, physical);
    if (window == MAP_FAILED || window == nullptr) {
        posix::close(fd);
        return report(dfs_Drw::kMapFailed, CodecDrv::kOpen);
    }
    dfs_If* dfs = nullptr;
    for (const char* device : kCardDevices) {
        if ((dfs = dfs_If::FindByDeviceName(device)) != nullptr) break;
    }
    UInt32 result = dfs_Drw::kOk;
    UInt32 handle = 0;
    if (dfs == nullptr) {
        result = dfs_Drw::kNoDfs;
    } else {
        char name[16];
        // Only the low 16 bits of the number reach the name: 0x12345 gives \FILE2345.DAT, 13
        // characters and the terminator.
        std::snprintf(name, sizeof name, "\\FILE%04X.DAT", number & 0xFFFF);
        // With bit 0x80 clear the flags are 1 whatever bit 0x20 says; mode 0x80 gives 18 and mode
        // 0xA0 gives 66.
        UInt32 flags = (mode & 0x80) == 0 ? 1 : (mode & 0x20) == 0 ? 18 : 66;
        UInt32 rc = dfs->Open(name, flags, &handle);
        if (rc == dfs_If::kNoFile) result = dfs->Open(name, 6, &handle) == 0 ? dfs_Drw::kOk : dfs_Drw::kCreateFailed;
        else if (rc != 0) result = dfs_Drw::kOpenFailed;
    }
    if (result != dfs_Drw::kOk) {
        posix::munmap(window, size);
        posix::close(fd);
        return report(result, CodecDrv::kOpen);
    }
    // The statics are set only after the mapping and the file are both in hand, so a failed Open
    // leaves the closed state as it was.
    dfs_Drw::m_fd = fd;
    dfs_Drw::mp_buffer = static_cast<UInt8*>(window);
    dfs_Drw::mp_bufSize = size;
    dfs_Drw::mp_dfs = dfs;
    dfs_Drw::m_dfsHandle = handle;
    dfs_Drw::mb_opened = true;
    return dfs_Drw::kOk;
}

UInt32 IPCM::Read(UInt32 offset, UInt32 size) {
    const UInt32 values[] = {offset, size};
    const UInt32 digits[] = {8, 8};
    put_args("IPCM::Read", values, digits, 2);
    if (!dfs_Drw::mb_opened) return report(dfs_Drw::kOpenState, CodecDrv::kRead);
    if (!in_window(offset, size, dfs_Drw::mp_bufSize)) return report(dfs_Drw::kIllegalParameter, CodecDrv::kRead);
    UInt32 done = 0;
    if (dfs_Drw::mp_dfs->Read(dfs_Drw::m_dfsHandle, dfs_Drw::mp_buffer + offset, size, &done) != 0) {
        return report(dfs_Drw::kReadFailed, CodecDrv::kRead);
    }
    return dfs_Drw::kOk;
}

UInt32 IPCM::Write(UInt32 offset, UInt32 size) {
    const UInt32 values[] = {offset, size};
    const UInt32 digits[] = {8, 8};
    put_args("IPCM::Write", values, digits, 2);
    if (!dfs_Drw::mb_opened) return report(dfs_Drw::kOpenState, CodecDrv::kWrite);
    if (!in_window(offset, size, dfs_Drw::mp_bufSize)) return report(dfs_Drw::kIllegalParameter, CodecDrv::kWrite);
    UInt32 done = 0;
    if (dfs_Drw::mp_dfs->Write(dfs_Drw::m_dfsHandle, dfs_Drw::mp_buffer + offset, size, &done) != 0) {
        return report(dfs_Drw::kWriteFailed, CodecDrv::kWrite);
    }
    return dfs_Drw::kOk;
}

UInt32 IPCM::Close() {
    MonLib::PutStr("IPCM::Close()\r\n");
    if (!dfs_Drw::mb_opened) return report(dfs_Drw::kOpenState, CodecDrv::kClose);
    dfs_Drw::mb_opened = false;
    UInt32 result = dfs_Drw::kOk;
    // A refused close is repeated with 1 as second argument, and the window and the descriptor are
    // released either way. The caller still gets kCloseFailed, but a new Open is possible.
    if (dfs_Drw::mp_dfs->Close(dfs_Drw::m_dfsHandle, 0) != 0) {
        dfs_Drw::mp_dfs->Close(dfs_Drw::m_dfsHandle, 1);
        result = dfs_Drw::kCloseFailed;
    }
    posix::munmap(dfs_Drw::mp_buffer, dfs_Drw::mp_bufSize);
    posix::close(dfs_Drw::m_fd);
    dfs_Drw::mp_buffer = nullptr;
    dfs_Drw::mp_bufSize = 0;
    dfs_Drw::m_fd = -1;
    dfs_Drw::mp_dfs = nullptr;
    return report(result, CodecDrv::kClose);
}

void dfs_Drw::Init() {
    mb_opened = false;
    MonLib::AddCmd("DRW", ExecCmdDRW, "DRW");
}

// Dropping the first argument makes the sub-command's name argv[0], the layout parse_args counts
// on.
int dfs_Drw::ExecCmdDRW(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
