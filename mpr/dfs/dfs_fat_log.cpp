#include "mpr/dfs/dfs_fat_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_internal.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/utils/byte_order.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_str.h"

UInt32 dfs_FatLog::m_pLogAreaBufPhysical = 0;
UInt8* dfs_FatLog::m_pLogAreaBufLogical = nullptr;
UInt32 dfs_FatLog::m_logAreaSize = 0;
dfs_FatLog::Info* dfs_FatLog::m_pinfo = nullptr;
UInt8* dfs_FatLog::m_ptable = nullptr;
std::atomic<Int32> dfs_FatLog::m_exclusion{0};

namespace {

constexpr UInt32 kFatLogMinArea = 48;
constexpr UInt32 kFatLogMemArea = 3;

struct FatLogDevice {
    const char* path;
    const char* shortName;
};
// Index = device code >> 4.
const FatLogDevice kFatLogDevices[] = {
    {nullptr, "other"},           {"/dev/vx", "vx"},         {"/dev/nand", "nand"},     {"/dev/hrda", "hrda"},
    {"/dev/hrdb", "hrdb"},        {"/dev/vxm", "vxm"},       {"/dev/vxb", "vxb"},       {"/dev/nflasha6", "fla06"},
    {"/dev/nflasha11", "fla11"},  {"/dev/nflasha12", "fla12"}, {"/dev/mmca", "mmca"},   {"/dev/mmcb", "mmcb"},
};

const char* const kFatLogFsysNames[] = {
    "Fsys_Init", "Fsys_Mount", "Fsys_Unmount", "Fsys_GetMountDrives", "Fsys_GetDriveInfo", "Fsys_GetDeviceInfo",
    "Fsys_GetDriveLetter", "Fsys_Open", "Fsys_Close", "Fsys_Read", "Fsys_Write", "Fsys_WriteAndFlush", "Fsys_Seek",
    "Fsys_Lseek", "Fsys_SetFileTime", "Fsys_Flush", "Fsys_FindFirst", "Fsys_FindNext", "Fsys_Remove",
    "Fsys_RemoveAll", "Fsys_Rename", "Fsys_Mkdir", "Fsys_Rmdir", "Fsys_Chdir", "Fsys_Getwd", "Fsys_Stat",
    "Fsys_ExtStat", "Fsys_Chmod", "Fsys_ChmodAll", "Fsys_GetFreeSpace", "Fsys_GetVolumeLabel",
    "Fsys_SetVolumeLabel", "Fsys_Divide", "Fsys_Move", "Fsys_GetEmptyEntries", "Fsys_Format", "Fsys_SetCancelFlag",
    "Fsys_ClearCancelFlag", "Fsys_GetWriteDataInfo", "Fsys_MovieRecReady", "Fsys_EnterMovieRec",
    "Fsys_ExitMovieRec", "Fsys_PrintLog", "Fsys_GetFormatTime", "Fsys_SetStreamArea", "Fsys_SetDebug",
    "Fsys_RemainGet", "Fsys_RemainSet", "Fsys_StreamArea", "Fsys_DestroyBackup", "Fsys_ClearStreamArea",
    "Fsys_RmdirRecursive",
};
constexpr UInt32 kFatLogFsysNum = sizeof kFatLogFsysNames / sizeof kFatLogFsysNames[0];

const char* const kFatLogCallbackNames[] = {"CB_ChmodAll", "CB_RemoveAll", "CB_FormatProgess"};

struct FatLogExtension {
    UInt8 code;
    const char* text;
};
const FatLogExtension kFatLogExtensions[] = {
    {1, "MTS"}, {2, "CPI"}, {3, "MPL"}, {4, "BDM"}, {5, "BNP"}, {6, "INP"}, {7, "INT"}, {8, "IND"},
    {9, "JPG"}, {10, "MPG"}, {11, "MP4"}, {12, "AC3"}, {128, "*"}, {129, "TXT"}, {130, "LOG"}, {131, "BIN"},
};

UInt8 fat_log_checksum(const UInt8* r) {
    UInt32 sum = r[0];
    for (int i = 2; i < 12; ++i) sum += r[i];
    return static_cast<UInt8>(sum);
}

void fat_log_stamp(UInt8* r) {
    UInt32 ticks = 0, frames = 0;
    ClockLib::GetRawCounter(&ticks, &frames);
    r[3] = static_cast<UInt8>(frames >> 16);
    r[4] = static_cast<UInt8>(frames >> 8);
    r[5] = static_cast<UInt8>(frames);
    r[6] = static_cast<UInt8>(ticks >> 8);
    r[7] = static_cast<UInt8>(ticks);
}

void fat_log_value(UInt8 kind, UInt8 device, UInt8 id, UInt32 value) {
    UInt8 r[12] = {};
    r[0] = static_cast<UInt8>((kind & 0x0F) | (device & 0xF0));
    r[2] = id;
    fat_log_stamp(r);
    std::memcpy(r + 8, &value, 4);
    dfs_FatLog::Append(r);
}

// Takes the next slot atomically, so that overlapping writers never share one.
UInt32 fat_log_take_slot(dfs_FatLog::Info* info) {
    std::atomic_ref<UInt32> offset(info->entryOffset);
    UInt32 count = info->entryCount;
    UInt32 slot = offset.load();
    UInt32 next;
    do {
        if (slot >= count) slot = 0;
        next = slot + 1 >= count ? 0 : slot + 1;
    } while (!offset.compare_exchange_weak(slot, next));
    if (next == 0) info->wrapFlag = (info->wrapFlag & ~0xFFu) | 1;
    return slot;
}

void fat_log_put_hex2(UInt8 b) { MonLib::PutHex(2, b); }

const char* fat_log_device_name(UInt8 record0) {
    UInt32 index = record0 >> 4;
    return index < sizeof kFatLogDevices / sizeof kFatLogDevices[0] ? kFatLogDevices[index].shortName : "other";
}

void fat_log_put_fsys_name(UInt8 id) {
    if (id < kFatLogFsysNum) {
        MonLib::PutStr(kFatLogFsysNames[id]);
        return;
    }
    MonLib::PutStr("Unknown Function (0x");
    MonLib::PutHex(8, id);
    MonLib::PutStr(")");
}

void fat_log_put_result(UInt8 id, UInt32 value) {
    if (id == 3 || id == 6 || id == 48 ||
        ((id == 9 || id == 10 || id == 11 || id == 34) && static_cast<Int32>(value) >= 0)) {
        MonLib::PutStr("0x");
        MonLib::PutHex(8, value);
        return;
    }
    if (id == 44 || id == 46 || id == 50) {
        MonLib::PutStr("void");
        return;
    }
    if (value == 0) {
        MonLib::PutStr("FSYS_OK");
        return;
    }
    const DfsFsysError* e = dfs_FindFsysError(value);
    if (e != nullptr) {
        MonLib::PutStr(e->name);
        return;
    }
    MonLib::PutStr("Unknown Error Code(0x");
    MonLib::PutHex(8, value);
    MonLib::PutStr(")");
}

void fat_log_put_raw(const UInt8* r) {
    fat_log_put_hex2(r[0]);
    MonLib::PutSpace();
    fat_log_put_hex2(r[1]);
    MonLib::PutSpace();
    for (int i = 2; i < 12; ++i) fat_log_put_hex2(r[i]);
    MonLib::PutCrLf();
}

void fat_log_put_time(const UInt8* r, const dfs_FatLog::Info* info) {
    UInt64 frames = (UInt64{r[3]} << 16) | (UInt64{r[4]} << 8) | r[5];
    UInt64 ticks = ByteOrder_ReadBE16(r + 6);
    UInt64 clock = info->clock != 0 ? info->clock : 1;
    UInt64 total = frames * info->frameDuration + ticks;
    UInt64 seconds = total / clock;
    UInt64 decimals = (total % clock) * 10000 / clock;
    char text[64];
    std::snprintf(text, sizeof text, "%04" PRIu64 ".%04" PRIu64 "s %02" PRIu64 ":%02" PRIu64 ":%02" PRIu64
                  ".%04" PRIu64 " %02X%02X%02X|%02X%02X ",
                  seconds % 10000, decimals, seconds / 3600 % 100, seconds / 60 % 60, seconds % 60, decimals, r[3],
                  r[4], r[5], r[6], r[7]);
    MonLib::PutStr(text);
}

void fat_log_put_decoded(const UInt8* r, const dfs_FatLog::Info* info) {
    UInt8 kind = r[0] & 0x0F;
    UInt32 value = 0;
    std::memcpy(&value, r + 8, 4);
    bool stamped = kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8;
    if (stamped) fat_log_put_time(r, info);
    else MonLib::PutStr("xxxx.xxxxs xx:xx:xx.xxxx xxxxxx|xxxx ");
    for (UInt32 i = 0; i < (r[0] >> 4); ++i) MonLib::PutStr("  ");
    const char* device = fat_log_device_name(r[0]);
    switch (kind) {
    case 1:
    case 2:
        MonLib::PutStr(kind == 1 ? "-->" : "<--");
        fat_log_put_fsys_name(r[2]);
        MonLib::PutStr("(");
        MonLib::PutStr(device);
        MonLib::PutStr(kind == 1 ? ") " : ") , ret = ");
        if (kind == 2) fat_log_put_result(r[2], value);
        MonLib::PutCrLf();
        break;
    case 3:
    case 4:
        if (r[2] < 3) {
            MonLib::PutStr(kFatLogCallbackNames[r[2]]);
        } else {
            MonLib::PutStr("Unknown Callback (0x");
            MonLib::PutHex(8, r[2]);
            MonLib::PutStr(")");
        }
        MonLib::PutStr("(");
        MonLib::PutStr(device);
        MonLib::PutStr(kind == 3 ? ") Call  , paramt = 0x" : ") Return, ret    = 0x");
        MonLib::PutHex(8, value);
        MonLib::PutCrLf();
        break;
    case 5: {
        MonLib::PutStr("Filr/Dir = \"");
        char base[9] = {};
        std::memcpy(base, r + 4, r[3] < 8 ? r[3] : 8);
        MonLib::PutStr(base);
        if (r[3] > 8) MonLib::PutStr("---");
        if (r[2] != 0) {
            const char* ext = "???";
            for (const FatLogExtension& e : kFatLogExtensions) {
                if (e.code == r[2]) ext = e.text;
            }
            MonLib::PutStr(".");
            MonLib::PutStr(ext);
        }
        MonLib::PutStr("\"");
        MonLib::PutCrLf();
        break;
    }
    case 6: {
        MonLib::PutStr("Filr/Dir = \"");
        char tail[11] = {};
        std::memcpy(tail, r + 2, 10);
        MonLib::PutStr(tail);
        MonLib::PutStr(std::strlen(tail) == 10 ? "\"(tail 10 bytes)" : "\"");
        MonLib::PutCrLf();
        break;
    }
    case 7:
    case 8: {
        const char* name = dfs_Debug::GetFunctionName(r[2]);
        MonLib::PutStr(kind == 7 ? "-->" : "<--");
        MonLib::PutStr(name != nullptr ? name : "???");
        MonLib::PutStr("(");
        MonLib::PutStr(device);
        MonLib::PutStr(")");
        if (kind == 8) {
            MonLib::PutStr(" , ret = ");
            MonLib::PutStr(dfs_Debug::GetErrorName(value));
        }
        MonLib::PutCrLf();
        break;
    }
    case 0:
        MonLib::PutStr("dfs_Fat::Init() Called !!\r\n");
        break;
    default:
        MonLib::PutStr("### Log Output Conflict !!\r\n");
        break;
    }
}

bool fat_log_enter_reader() {
    if (dfs_FatLog::m_pinfo == nullptr) {
        MonLib::PutStr("[FAT_LOG] ERROR : m_pinfo is NULL !!\r\n");
        return false;
    }
    if (dfs_FatLog::m_exclusion.load() > 0) MonLib::PutStr("[FAT_LOG] WARNING : Command Conflict!\r\n");
    ++dfs_FatLog::m_exclusion;
    return true;
}

}  // namespace

void dfs_FatLog::Init(void* address, UInt32 size) {
    m_pinfo = nullptr;
    m_ptable = nullptr;
    if (address != nullptr) {
        m_pLogAreaBufPhysical = 0;
        m_pLogAreaBufLogical = static_cast<UInt8*>(address);
        m_logAreaSize = size;
    } else {
        void* logical = nullptr;
        MemInfo::GetArea(kFatLogMemArea, &m_pLogAreaBufPhysical, &logical, &m_logAreaSize);
        m_pLogAreaBufLogical = static_cast<UInt8*>(logical);
    }
    // The header's words are read and its slot counter advanced atomically: an area off a
    // word boundary (an address typed at the console) cannot hold them, and stays unused.
    if (m_pLogAreaBufLogical == nullptr || m_logAreaSize < kFatLogMinArea ||
        reinterpret_cast<uintptr_t>(m_pLogAreaBufLogical) % alignof(Info) != 0) {
        return;
    }
    auto* info = reinterpret_cast<Info*>(m_pLogAreaBufLogical);
    UInt32 n = (m_logAreaSize - kHeaderSize) / kRecordSize;
    // A header is adopted only when its ring fits the area: an offset or count from
    // another layout would have the writers run past it.
    bool valid = info->magicNumber1 == kMagic1 && info->magicNumber2 == kMagic2 && info->entryCount >= 1 &&
                 info->entryCount <= n && info->entryOffset <= info->entryCount;
    if (valid) {
        if (info->entryOffset == info->entryCount) info->entryOffset = 0;
    } else {
        std::memset(m_pLogAreaBufLogical, 0, m_logAreaSize);
        info->entryCount = n;
        info->magicNumber2 = kMagic2;
        info->entryOffset = 0;
        info->magicNumber1 = kMagic1;
    }
    ClockLib::LogTimeInfo time{};
    ClockLib::GetLogTimeInfo(&time);
    info->isPal = time.fieldRateFlag != 0 ? 1 : 0;
    info->frameDuration = time.ticksPerField;
    info->clock = time.frequency;
    m_ptable = m_pLogAreaBufLogical + kHeaderSize;
    m_exclusion = 0;
    m_pinfo = info;
    const UInt8 mark[kRecordSize] = {};
    Append(mark);
}

void dfs_FatLog::Append(const UInt8 record[kRecordSize]) {
    Info* info = m_pinfo;
    if (info == nullptr) return;
    if (m_exclusion.fetch_add(1) > 0) {
        UInt8 conflict[kRecordSize] = {0x0F, 0x0F};
        if (info->entryCount != 0) std::memcpy(m_ptable + fat_log_take_slot(info) * kRecordSize, conflict, kRecordSize);
    }
    if (info->entryCount != 0) {
        UInt8* slot = m_ptable + fat_log_take_slot(info) * kRecordSize;
        std::memcpy(slot, record, kRecordSize);
        slot[1] = fat_log_checksum(slot);
    }
    --m_exclusion;
}

void dfs_FatLog::LogFsysCall(UInt8 device, UInt8 id, UInt32 value) { fat_log_value(kFsysCall, device, id, value); }
void dfs_FatLog::LogFsysReturn(UInt8 device, UInt8 id, UInt32 value) { fat_log_value(kFsysReturn, device, id, value); }
void dfs_FatLog::LogCallbackCall(UInt8 device, UInt8 id, UInt32 value) {
    fat_log_value(kCallbackCall, device, id, value);
}
void dfs_FatLog::LogCallbackReturn(UInt8 device, UInt8 id, UInt32 value) {
    fat_log_value(kCallbackReturn, device, id, value);
}
void dfs_FatLog::LogFuncIn(UInt8 device, UInt32 funcId, UInt32 value) {
    fat_log_value(kFuncIn, device, static_cast<UInt8>(funcId), value);
}
void dfs_FatLog::LogFuncOut(UInt8 device, UInt32 funcId, UInt32 value) {
    fat_log_value(kFuncOut, device, static_cast<UInt8>(funcId), value);
}

void dfs_FatLog::LogName(UInt8 device, const char* path) {
    if (m_pinfo == nullptr || path == nullptr) return;
    const char* last = std::strrchr(path, '\\');
    const char* base = last != nullptr ? last + 1 : path;
    const char* dot = std::strchr(base, '.');
    const char* ext = std::strrchr(base, '.');
    UInt8 code = 0;
    bool listed = ext == nullptr;
    if (ext != nullptr) {
        for (const FatLogExtension& e : kFatLogExtensions) {
            if (MprUtil_StrCaseCmp(ext + 1, e.text) == 0) {
                code = e.code;
                listed = true;
            }
        }
    }
    UInt8 r[kRecordSize] = {};
    r[0] = static_cast<UInt8>(device & 0xF0);
    if (listed) {
        size_t length = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
        r[0] |= kName;
        r[2] = code;
        r[3] = length > 8 ? 255 : static_cast<UInt8>(length);
        std::memcpy(r + 4, base, length < 8 ? length : 8);
    } else {
        size_t length = std::strlen(path);
        r[0] |= kNameTail;
        if (length <= 9) std::memcpy(r + 2, path, length + 1);
        else std::memcpy(r + 2, path + length - 10, 10);
    }
    Append(r);
}

UInt8 dfs_FatLog::GetDeviceCode(const char* devicePath) {
    if (devicePath == nullptr) return 0;
    for (UInt32 i = 1; i < sizeof kFatLogDevices / sizeof kFatLogDevices[0]; ++i) {
        if (std::strcmp(kFatLogDevices[i].path, devicePath) == 0) return static_cast<UInt8>(i << 4);
    }
    return 0;
}

void dfs_FatLog::Clear() {
    if (m_pinfo == nullptr) return;
    m_pinfo->entryOffset = 0;
    m_pinfo->wrapFlag = 0;
}

void dfs_FatLog::PrintInfo() {
    if (!fat_log_enter_reader()) return;
    dfs_Debug::PutBanner(1, 0, "FAT_LOG INFO");
    MonLib::PutStr("## Area Info\r\n");
    dfs_Debug::PutHex(1, "- m_pLogAreaBufPhysical: 0x", m_pLogAreaBufPhysical);
    MonLib::PutCrLf();
    dfs_Debug::PutHex(1, "- m_pLogAreaBufLogical : 0x",
                      static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_pLogAreaBufLogical)));
    MonLib::PutCrLf();
    dfs_Debug::PutHex(1, "- m_logAreaSize        : 0x", m_logAreaSize);
    MonLib::PutStr("\r\n\r\n## m_pinfo\r\n");
    const Info& i = *m_pinfo;
    const struct {
        const char* label;
        UInt32 value;
    } rows[] = {
        {"- magicNumber1 : 0x", i.magicNumber1}, {"- entryCount   : 0x", i.entryCount},
        {"- entryOffset  : 0x", i.entryOffset},  {"- wrapFlag     : 0x", i.wrapFlag},
        {"- resetCount   : 0x", i.resetCount},   {"- isPal        : 0x", i.isPal},
        {"- frameDuration: 0x", i.frameDuration}, {"- clock        : 0x", i.clock},
        {"- magicNumber2 : 0x", i.magicNumber2},
    };
    for (const auto& row : rows) {
        dfs_Debug::PutHex(1, row.label, row.value);
        MonLib::PutCrLf();
    }
    --m_exclusion;
}

void dfs_FatLog::Dump(UInt32 count, bool decoded) {
    if (!fat_log_enter_reader()) return;
    const Info* info = m_pinfo;
    dfs_Debug::PutBanner(1, 0, "FAT_LOG DATA");
    MonLib::PutStr("## VFC Info\r\n\r\n");
    log::PrintTimeBase();
    UInt32 entries = info->entryCount;
    UInt32 offset = info->entryOffset < entries ? info->entryOffset : 0;
    UInt32 stored = (info->wrapFlag & 0xFF) != 0 ? entries : offset;
    UInt32 shown = count == 0 || count > stored ? stored : count;
    UInt32 first = (offset + entries - shown) % (entries != 0 ? entries : 1);
    if (!decoded) {
        MonLib::PutStr("## LOG\r\n\r\ncount = 0x");
        MonLib::PutHex(8, shown);
        MonLib::PutStr("\r\n\r\nID  SUM DATA\r\n");
        MonLib::PutStr("---+---+--------------------\r\n");
    }
    for (UInt32 n = 0; n < shown; ++n) {
        const UInt8* r = m_ptable + ((first + n) % entries) * kRecordSize;
        UInt8 kind = r[0] & 0x0F;
        if (!decoded || fat_log_checksum(r) != r[1] || (kind >= 9 && kind <= 14)) fat_log_put_raw(r);
        else fat_log_put_decoded(r, info);
        if ((n + 1) % (decoded ? 16 : 128) == 0) MonLib::WaitOutput();
    }
    --m_exclusion;
}
