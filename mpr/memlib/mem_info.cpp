#include "mpr/memlib/mem_info.h"

#include <cstdint>
#include <cstring>

#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"
#include "mpr/utils/stop_watch.h"
#include "platform/posix/posix.h"

#include <fcntl.h>
#include <sys/mman.h>

MemAreaInfo MemInfo::m_workConfig = {};
MemAreaInfo MemInfo::m_configured = {};
MemAreaInfo MemInfo::m_extended[2] = {};
bool MemInfo::mb_extendedValid[2] = {};
MemAreaInfo MemInfo::m_workArea[kWorkAreaNum] = {};
UInt32 MemInfo::m_workAreaTotal = 0;
MemAreaInfo MemInfo::m_fixedArea[kFixedAreaNum] = {};
UInt32 MemInfo::m_fixedAreaTotal = 0;
MemInfo::MemTbl MemInfo::m_streamBuffer = {};
UInt32 MemInfo::m_maxStreamAreaSize = 0;
UInt32 MemInfo::m_allocatedSize = 0;
void* MemInfo::mp_streamAreaAddr = nullptr;
UInt32 MemInfo::m_streamBlockSize = 0;
UInt32 MemInfo::m_streamBufferType = MemInfo::kNoType;
UInt32 MemInfo::m_streamBufferSubType = MemInfo::kNoSubType;
MemInfo_MonCtrl MemInfo::m_msg("MemInfo", false);

namespace {

// ---- default sizes (bytes) ----------------------------------------------------------------

constexpr UInt32 kReservedArea = 0;
const char* const kWorkNames[MemInfo::kWorkAreaNum] = {"MPR Log", "Monitor", "Fsys Log", "DMsg", "(reserve)"};
constexpr UInt32 kWorkSizes[MemInfo::kWorkAreaNum] = {0x8C00, 0x5000, 0x2000, 0x400, 0};
const char* const kFixedNames[MemInfo::kFixedAreaNum] = {"MPR Log",      "Monitor",          "ATAPI Log",
                                                         "Fsys Log",     "DMsg",             "AV comm (MprLib)",
                                                         "DecStlOnMem info", "IPCM Payload", "MMgr Log",
                                                         "(reserve)"};
constexpr UInt32 kFixedSizes[MemInfo::kFixedAreaNum] = {0, 0, 0, 0, 0, 0x200, 0x400, 0x200, 0, 0};

const char* const kTypeNames[MemInfo::kTypeNum] = {
    "Movie Pb",          "Still Pb",       "Movie Rec",          "Still Rec", "Index Pb",
    "I-Pic Rec",         "Dual Rec",       "Dmy Dual",           "Pb Capture", "File Copy Dubbing",
    "Re-Mux Dubbing",    "Dmy Re-Mux Dubbing", "Thumb Rec",      "Content Edit", "Highlight Pb"};
const char* const kSubTypeNames[MemInfo::kSubTypeNum] = {"(DVD)", "(M2PS)", "(HD)", "(HD+AVI)", "(AVC.MP4)",
                                                         "(MPEG4.MP4)"};

constexpr int kNotPlaced = -1;
struct BufferDef {
    const char* name;
    UInt32 size;
    int slot;  // stream-buffer table slot, or kNotPlaced
};

const BufferDef kMoviePb[] = {
    {"PS/TS Buffer", 0x1400000, 11},      {"MV Pck Search", 0, 28},         {"Dec Video ES", 0x580000, 0},
    {"Dec Audio ES", 0x80000, 3},         {"Dec Video PI", 0x1800, 1},      {"Dec Audio PI", 0x1000, 4},
    {"Dec Video Info", 0x2000, 2},        {"Dec Audio Info", 0x2000, 5},    {"Dec Video Ctrl Info", 0x800, 6},
    {"DMA Link List( Demux)", 0x7D000, 15}, {"Status(Host->MDec)", 0x400, 22}, {"Status(MDec->Host)", 0x400, 23},
    {"Still Stream", 0, kNotPlaced},      {"Status(Host->SEnc)", 0, kNotPlaced}, {"Status(SEnc->Host)", 0, kNotPlaced},
    {"Still Info", 0, kNotPlaced},
};
const BufferDef kStillPb[] = {
    {"Work Area", 0x200000, 48},          {"Map Data", 0, 38},               {"Still Stream", 0x1000000, 13},
    {"Status(Host->SDec)", 0x400, 24},    {"Status(SDec->Host)", 0x400, 25}, {"DCF Thm Stream", 0x8000, 30},
};
const BufferDef kMovieRec[] = {
    {"PS/TS Buffer", 0x1800000, 11},      {"Enc Video ES", 0x580000, 7},     {"Enc Audio ES", 0x80000, 9},
    {"Enc Video Info", 0x3000, 8},        {"Enc Audio Info", 0x1000, 10},    {"DMA Link List( Mux )", 0x7D000, 14},
    {"Status(Host->MEnc)", 0x400, 16},    {"Status(MEnc->Host)", 0x400, 17}, {"DCF Thm Stream", 0x8000, 30},
    {"DCF Thm Status( Host->SEnc )", 0x400, 31}, {"DCF Thm Status( SEnc->Host )", 0x400, 32},
    {"DCF Thm Info", 0x2000, 33},         {"Still Stream", 0, kNotPlaced},   {"Status(Host->SEnc)", 0, kNotPlaced},
    {"Status(SEnc->Host)", 0, kNotPlaced}, {"Still Info", 0, kNotPlaced},    {"Face Index", 0x1000, 36},
    {"Face Smile Info", 0x1000, 37},
};
const BufferDef kIndexPb[] = {
    {"Work Area", 0x200000, 48},          {"Map Data", 0, 38},               {"PS/TS Buffer", 0xE00000, 11},
    {"MV Pck Search", 0, 28},             {"Dec Video ES", 0x480000, 0},     {"Dec Video PI", 0x1800, 1},
    {"Dec Video Info", 0x2000, 2},        {"Dec Video Ctrl Info", 0x800, 6}, {"DMA Link List( Demux)", 0x7D000, 15},
    {"Status(Host->MDec)", 0x400, 22},    {"Status(MDec->Host)", 0x400, 23},
};
const BufferDef kThumbRec[] = {
    {"Work Area", 0x200000, 48},          {"EncodeStillOnMemory", 0x4000, 34}, {"DCF Thm Stream", 0x8000, 30},
    {"DCF Thm Status( Host->SEnc )", 0x400, 31}, {"DCF Thm Status( SEnc->Host )", 0x400, 32},
    {"DCF Thm Info", 0x2000, 33},
};
const BufferDef kContentEdit[] = {{"Edit Work", 0x300000, 35}};

struct Layout {
    const BufferDef* defs;
    UInt32 count;
};
template <size_t N>
constexpr Layout layout_of(const BufferDef (&defs)[N]) {
    return Layout{defs, N};
}
// By main type; types without a lay-out have none.
const Layout kLayouts[MemInfo::kTypeNum] = {
    layout_of(kMoviePb), layout_of(kStillPb), layout_of(kMovieRec), {}, layout_of(kIndexPb), {}, {}, {}, {}, {}, {}, {},
    layout_of(kThumbRec), layout_of(kContentEdit), {},
};

// The laid-out records of each use.
constexpr UInt32 kMaxBuffers = 18;
MemAreaInfo s_useTable[MemInfo::kTypeNum][kMaxBuffers];

UInt32 layout_sum(const Layout& layout) {
    UInt32 sum = 0;
    for (UInt32 i = 0; i < layout.count; ++i) sum += layout.defs[i].size;
    return sum;
}

bool accepts(UInt32 type, UInt32 subType) {
    // Sub type 6 is the "other" layout the feature core asks for where the medium's codec
    // does not matter (a thumbnail recording, an index playback of another medium).
    if (type >= MemInfo::kTypeNum || kLayouts[type].count == 0 || subType > MemInfo::kNoSubType) return false;
    if ((type == 0 || type == 2) && (subType < 3 || subType > 5)) return false;
    return true;
}

void refuse() {
    MemInfo::m_streamBufferType = MemInfo::kNoType;
    MemInfo::m_streamBufferSubType = MemInfo::kNoSubType;
}

MemAreaInfo* lay_out(UInt32 type, UInt32 subType, void* block) {
    const Layout& layout = kLayouts[type];
    MemAreaInfo* records = s_useTable[type];
    auto* at = static_cast<UInt8*>(block);
    for (UInt32 i = 0; i < layout.count; ++i) {
        UInt32 physical = Mem_NonCache::GetPhysAddr(at);
        if (physical == 0) physical = static_cast<UInt32>(reinterpret_cast<uintptr_t>(at));
        records[i] = MemAreaInfo{at, physical, layout.defs[i].size, 0,
                                 static_cast<Int64>(reinterpret_cast<uintptr_t>(at)) - physical};
        at += layout.defs[i].size;
    }
    MemInfo::InitAreaInfos(MemInfo::m_streamBuffer, MemInfo::kStreamBufferNum);
    for (UInt32 i = 0; i < layout.count; ++i) {
        if (layout.defs[i].slot != kNotPlaced) MemInfo::m_streamBuffer[layout.defs[i].slot] = records[i];
    }
    MemInfo::m_streamBufferType = type;
    MemInfo::m_streamBufferSubType = subType;
    return MemInfo::m_streamBuffer;
}

void clear_configuration() {
    MemInfo::m_configured.Init(false);
    MemInfo::m_extended[0].Init(false);
    MemInfo::m_extended[1].Init(false);
    MemInfo::mb_extendedValid[0] = MemInfo::mb_extendedValid[1] = false;
}

// ---- prints ---------------------------------------------------------------------------------

void put_size(UInt32 size) {
    MonLib::PutStr("0x");
    MonLib::PutHex(8, size);
    MonLib::PutStr("(");
    MonLib::PutDec(size);
    MonLib::PutStr(")");
}

void put_record(const MemAreaInfo& r) {
    MonLib::PutStr(" 0x");
    MonLib::PutHex(8, r.physical);
    MonLib::PutStr(" 0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(r.logical)));
    MonLib::PutStr(" 0x");
    MonLib::PutHex(8, static_cast<UInt32>(r.offset));
    MonLib::PutStr(" ");
    put_size(r.size);
    MonLib::PutCrLf();
}

// A 29-character name field padded with blanks.
void put_name(const char* name) {
    size_t n = std::strlen(name);
    MonLib::PutStr(name);
    for (size_t i = n; i < 29; ++i) MonLib::PutChar(' ');
}

void print_use(UInt32 type, UInt32 subType) {
    MonLib::PutStr(kTypeNames[type]);
    if (subType < MemInfo::kSubTypeNum) MonLib::PutStr(kSubTypeNames[subType]);
    MonLib::PutStr(" ...\r\n");
    bool allocated = type == MemInfo::m_streamBufferType && MemInfo::mp_streamAreaAddr != nullptr;
    MonLib::PutStr(" No         BufferName           ");
    MonLib::PutStr(allocated ? " PhysAddr   VirtAddr  V-P offset       size\r\n" : "      size\r\n");
    const Layout& layout = kLayouts[type];
    for (UInt32 i = 0; i < layout.count; ++i) {
        MonLib::PutStr(" ");
        if (i < 10) MonLib::PutChar('0');
        MonLib::PutDec(i);
        MonLib::PutStr("  ");
        put_name(layout.defs[i].name);
        if (allocated) {
            put_record(s_useTable[type][i]);
        } else {
            MonLib::PutStr(" ");
            put_size(layout.defs[i].size);
            MonLib::PutCrLf();
        }
    }
}

void print_usage(const char* name) {
    MonLib::PutStr(" MEMI ");
    MonLib::PutStr(name);
    MonLib::PutStr(" [main(0-14)] [sub(0-5)]\r\n");
    for (UInt32 i = 0; i < MemInfo::kTypeNum; ++i) {
        MonLib::PutStr(" main type ");
        if (i < 10) MonLib::PutChar('0');
        MonLib::PutDec(i);
        MonLib::PutStr(" : ");
        MonLib::PutStr(kTypeNames[i]);
        MonLib::PutCrLf();
    }
    for (UInt32 i = 0; i < MemInfo::kSubTypeNum; ++i) {
        MonLib::PutStr(" sub type ");
        MonLib::PutDec(i);
        MonLib::PutStr(" : ");
        MonLib::PutStr(kSubTypeNames[i]);
        MonLib::PutCrLf();
    }
}

// Main and sub type from "name main sub" (decimal); false after printing the usage.
bool parse_types(long argc, char** argv, UInt32* type, UInt32* subType) {
    bool ok = argc >= 3;
    UInt32 values[2] = {};
    for (long i = 1; ok && i < 3; ++i) {
        // Counted past the limits without wrapping, so that a long number is not taken
        // for a small one.
        UInt32 value = 0;
        for (const char* p = argv[i]; ok && *p != '\0'; ++p) {
            ok = MprUtil_IsDigit(static_cast<unsigned char>(*p));
            if (ok && value < 1000) value = value * 10 + static_cast<UInt32>(*p - '0');
        }
        ok = ok && argv[i][0] != '\0';
        values[i - 1] = value;
    }
    if (ok) {
        *type = values[0];
        *subType = values[1];
        ok = *type < MemInfo::kTypeNum && *subType < MemInfo::kSubTypeNum;
    }
    if (!ok) print_usage(argv[0]);
    return ok;
}

int sub_info(long, char**) {
    MemInfo_Mcmd::PrintMemoryMap();
    return 1;
}

int sub_view(long argc, char** argv) {
    UInt32 type, subType;
    if (!parse_types(argc, argv, &type, &subType)) return 0;
    if (kLayouts[type].count == 0) {
        MonLib::PutStr(kTypeNames[type]);
        MonLib::PutStr(" : no buffers\r\n");
        return 0;
    }
    print_use(type, subType);
    return 1;
}

int sub_alloc(long argc, char** argv) {
    UInt32 type, subType;
    if (!parse_types(argc, argv, &type, &subType)) return 0;
    if (MemInfo::mp_streamAreaAddr != nullptr) {
        MonLib::PutStr("MEMI ALLOC failed ... Already allocated\r\n");
        return 0;
    }
    bool done = MemInfo::AllocStreamArea(type, subType) != nullptr;
    if (!done) MonLib::PutStr("MEMI ALLOC failed ...\r\n");
    MemInfo_Mcmd::PrintMemoryMap();
    return done ? 1 : 0;
}

int sub_change(long argc, char** argv) {
    UInt32 type, subType;
    if (!parse_types(argc, argv, &type, &subType)) return 0;
    if (MemInfo::mp_streamAreaAddr == nullptr) {
        MonLib::PutStr("MEMI ChangeALLOC failed ... not allocated!\r\n");
        return 0;
    }
    bool done = MemInfo::ChangeStreamArea(type, subType) != nullptr;
    if (!done) MonLib::PutStr("MEMI ChangeALLOC failed ...\r\n");
    MemInfo_Mcmd::PrintMemoryMap();
    return done ? 1 : 0;
}

int sub_free(long, char**) {
    if (MemInfo::mp_streamAreaAddr == nullptr) {
        MonLib::PutStr("MEMI FREE failed ...\r\n");
        return 0;
    }
    MemInfo::FreeStreamArea();
    MemInfo_Mcmd::PrintMemoryMap();
    return 1;
}

// Maps or unmaps the whole stream area behind the fixed areas and reports the time.
int sub_mmap(long, char**) {
    static void* mapped = nullptr;
    static UInt32 mappedSize = 0;
    MprUtil_StopWatchRecord watch;
    MprUtil_StopWatchStart(&watch);
    if (mapped != nullptr) {
        posix::munmap(mapped, mappedSize);
        mapped = nullptr;
        MprUtil_StopWatchStop(&watch);
        MonLib::PutStr("MMAP OFF ");
    } else {
        UInt32 physical = MemInfo::m_configured.physical + MemInfo::m_fixedAreaTotal;
        UInt32 size = MemInfo::m_configured.size > MemInfo::m_fixedAreaTotal
                          ? MemInfo::m_configured.size - MemInfo::m_fixedAreaTotal : 0;
        int fd = size == 0 ? -1 : posix::open("/dev/stream", O_RDWR | O_SYNC);
        void* p = fd < 0 ? MAP_FAILED : posix::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, physical);
        if (fd >= 0) posix::close(fd);
        MprUtil_StopWatchStop(&watch);
        if (p == MAP_FAILED || p == nullptr) {
            MonLib::PutStr("MMAP FAILED\r\n");
            return 0;
        }
        mapped = p;
        mappedSize = size;
        MonLib::PutStr("MMAP ON ");
    }
    MonLib::PutStr(MprUtil_StopWatchTimeText(nullptr, &watch));
    MonLib::PutCrLf();
    return 1;
}

const MonCmdTbl m_cmdTbl[] = {
    {"Info", sub_info, "ref) memi info"},
    {"View", sub_view, "ref) memi view ?"},
    {"Alloc", sub_alloc, "ref) memi alloc ?"},
    {"Change", sub_change, "ref) memi change ?"},
    {"Free", sub_free, nullptr},
    {"MMap", sub_mmap, nullptr},
    {nullptr, nullptr, nullptr},
};

MonFltTbl s_memiFilter[] = {{"MSG", nullptr}, {nullptr, nullptr}};

}  // namespace

// ---- MemInfo ------------------------------------------------------------------------------------

void MemInfo::InitAreaInfos(MemAreaInfo* entries, UInt32 n) {
    for (UInt32 i = 0; i < n; ++i) entries[i].Init(false);
}

UInt32 MemInfo::LayOutAreas(MemAreaInfo* entries, const UInt32* sizes, UInt32 n, UInt32 base, UInt32 offsetLow,
                            UInt32 offsetHigh) {
    const Int64 offset = static_cast<Int64>(UInt64{offsetHigh} << 32 | offsetLow);
    UInt32 sum = 0;
    for (UInt32 i = 0; i < n; ++i) {
        const UInt32 physical = base + sum;
        entries[i].physical = physical;
        entries[i].logical = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<Int64>(physical) + offset));
        entries[i].size = sizes[i];
        entries[i].type = 0;
        entries[i].offset = offset;
        sum += sizes[i];
    }
    return sum;
}

void MemInfo::SetConfiguredArea(const MemMapArea& mapped) {
    const Int64 offset =
        mapped.logical != nullptr ? static_cast<Int64>(reinterpret_cast<uintptr_t>(mapped.logical)) - mapped.physical : 0;
    const MemAreaInfo area{mapped.logical, mapped.physical, mapped.length, mapped.type, offset};
    switch (area.type) {
    case MemConfig::kStream: m_configured = area; break;
    case MemConfig::kWork: m_workConfig = area; break;
    case MemConfig::kDualRec:
    case MemConfig::kDubbing:
        m_extended[area.type - MemConfig::kDualRec] = area;
        mb_extendedValid[area.type - MemConfig::kDualRec] = true;
        break;
    default: break;
    }
}

void MemInfo::InitWorkArea() {
    MemAreaInfo work;
    Mem_NonCache::GetWorkArea(&work);
    SetConfiguredArea(MemMapArea{work.physical, work.logical, work.size, MemConfig::kWork});
    MemInfo::InitAreaInfos(m_workArea, kWorkAreaNum);
    m_workAreaTotal = 0;
    // The fixed areas are this start's set-up's to lay out (Setup): an earlier start's, whose
    // configuration the core's start has cleared, are not there until then.
    MemInfo::InitAreaInfos(m_fixedArea, kFixedAreaNum);
    m_fixedAreaTotal = 0;
    if (work.logical == nullptr) return;
    UInt32 total = 0;
    for (UInt32 size : kWorkSizes) total += size;
    if (total > work.size) return;  // a work area too small for its buffers stays unused
    m_workAreaTotal = LayOutAreas(m_workArea, kWorkSizes, kWorkAreaNum, work.physical, static_cast<UInt32>(static_cast<UInt64>(work.offset)), static_cast<UInt32>(static_cast<UInt64>(work.offset) >> 32));
}

UInt32 MemInfo::Setup(UInt32 use) {
    Mem_NonCache::MapAreas();
    for (UInt32 i = 0; i < Mem_NonCache::GetAreaNum(); ++i) {
        UInt32 physical = 0, length = 0;
        void* logical = nullptr;
        Mem_NonCache::GetArea(i, &physical, &logical, &length);
        MemMapArea table[MemConfig::kMaxStreamAreas + 1];
        Mem_NonCache::GetAreaTable(table);
        if (logical == nullptr) continue;
        SetConfiguredArea(MemMapArea{physical, logical, length, table[i].type});
    }
    UInt64 needed = 0;
    if (m_configured.logical != nullptr) {
        m_fixedAreaTotal = LayOutAreas(m_fixedArea, kFixedSizes, kFixedAreaNum, m_configured.physical,
                                       static_cast<UInt32>(static_cast<UInt64>(m_configured.offset)), static_cast<UInt32>(static_cast<UInt64>(m_configured.offset) >> 32));
        needed = UInt64{kReservedArea} + m_fixedAreaTotal + kLayoutSlack;
        if (use == 0) needed += layout_sum(kLayouts[0]);
        if (use == 2) needed += layout_sum(kLayouts[2]);
    }
    if (m_configured.logical == nullptr || needed > m_configured.size) {
        Mem_NonCache::UnmapAreas();
        clear_configuration();
        MemInfo::InitAreaInfos(m_fixedArea, kFixedAreaNum);
        m_fixedAreaTotal = 0;
        return 0;
    }
    UInt32 rest = m_configured.size - m_fixedAreaTotal;
    Mem_NonCache::CreateDistributer(static_cast<UInt8*>(m_configured.logical) + m_fixedAreaTotal, rest);
    m_maxStreamAreaSize = rest - kReservedArea - kLayoutSlack;
    return 1;
}

MemAreaInfo* MemInfo::AllocStreamArea(UInt32 type, UInt32 subType) {
    if (!accepts(type, subType) || mp_streamAreaAddr != nullptr) {
        refuse();
        return nullptr;
    }
    UInt32 sum = layout_sum(kLayouts[type]);
    UInt32 consumed = 0;
    void* block = Mem_NonCache::Alloc(sum, true, 4096, 0, &consumed);
    if (block == nullptr) {
        refuse();
        return nullptr;
    }
    mp_streamAreaAddr = block;
    m_allocatedSize = consumed;
    m_streamBlockSize = sum;
    return lay_out(type, subType, block);
}

MemAreaInfo* MemInfo::ChangeStreamArea(UInt32 type, UInt32 subType) {
    // A use larger than the block would hand out buffers past its end.
    if (!accepts(type, subType) || mp_streamAreaAddr == nullptr || layout_sum(kLayouts[type]) > m_streamBlockSize) {
        refuse();
        return nullptr;
    }
    return lay_out(type, subType, mp_streamAreaAddr);
}

UInt32 MemInfo::FreeStreamArea() {
    if (mp_streamAreaAddr == nullptr && m_configured.logical == nullptr) return 0;
    if (mp_streamAreaAddr != nullptr) Mem_NonCache::Free(mp_streamAreaAddr, nullptr);
    MemInfo::InitAreaInfos(m_fixedArea, kFixedAreaNum);
    for (auto& table : s_useTable) MemInfo::InitAreaInfos(table, kMaxBuffers);
    MemInfo::InitAreaInfos(m_streamBuffer, kStreamBufferNum);
    m_streamBufferType = kNoType;
    m_streamBufferSubType = kNoSubType;
    m_allocatedSize = 0;
    m_streamBlockSize = 0;
    mp_streamAreaAddr = nullptr;
    Mem_NonCache::UnmapAreas();
    clear_configuration();
    m_fixedAreaTotal = 0;
    m_maxStreamAreaSize = 0;
    return 1;
}

UInt32 MemInfo::GetArea(UInt32 id, UInt32* physical, void** logical, UInt32* size) {
    const MemAreaInfo* area = nullptr;
    if (id == 0 || id == 1) area = &m_workArea[id];
    else if (id == 3 || id == 4) area = &m_workArea[id - 1];
    else if (id >= 5 && id <= 7) area = &m_fixedArea[id];
    *physical = area != nullptr ? area->physical : 0;
    *logical = area != nullptr ? area->logical : nullptr;
    *size = area != nullptr && area->logical != nullptr ? area->size : 0;
    return *size;
}

// ---- MEMI ---------------------------------------------------------------------------------------------

void MemInfo_Mcmd::Register() {
    s_memiFilter[0].flag = MemInfo::m_msg.GetEnableFlag();
    MonLib::AddCmd("MEMI", ExecCmd, "MemInfo :");
    MonLib::AddFilterGroup("MEMI", s_memiFilter);
}

int MemInfo_Mcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdTbl, argc - 1, argv + 1); }

void MemInfo_Mcmd::PrintMemoryMap() {
    MonLib::PutStr(" *** Memory Mapping Informations ***\r\n");
    MonLib::PutStr("---\r\n");
    MonLib::PutStr(" Selected Mapping Type [ on MPR::Init() ] : DSC\r\n");
    MonLib::PutStr("---\r\n");
    MonLib::PutStr(" Area defined by Configurator ...\r\n");
    MonLib::PutStr("                     ");
    MonLib::PutStr(" PhysAddr   VirtAddr  V-P offset       size\r\n");
    MonLib::PutStr(" WORK_AREA     [DDR]");
    put_record(MemInfo::m_workConfig);
    MonLib::PutStr(" SHARED_AREA   [DDR]");
    put_record(MemInfo::m_configured);
    MonLib::PutStr("---\r\n");
    MonLib::PutStr(" Work Area ... total size = ");
    put_size(MemInfo::m_workAreaTotal);
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < MemInfo::kWorkAreaNum; ++i) {
        MonLib::PutStr("  ");
        put_name(kWorkNames[i]);
        put_record(MemInfo::m_workArea[i]);
    }
    MonLib::PutStr("---\r\n");
    MonLib::PutStr(" Fixed Area ... total size = ");
    put_size(MemInfo::m_fixedAreaTotal);
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < MemInfo::kFixedAreaNum; ++i) {
        MonLib::PutStr("  ");
        put_name(kFixedNames[i]);
        put_record(MemInfo::m_fixedArea[i]);
    }
    MonLib::PutStr("---\r\n");
    MonLib::PutStr(" Reserve Area size = ");
    put_size(kReservedArea);
    MonLib::PutCrLf();
    MonLib::PutStr("---\r\n");
    MonLib::PutStr(" Stream Buffer (from Distribute Area)...\r\n");
    MonLib::PutStr("   Total     : ");
    put_size(MemInfo::m_maxStreamAreaSize);
    MonLib::PutCrLf();
    MonLib::PutStr("   Allocated : ");
    put_size(MemInfo::m_allocatedSize);
    MonLib::PutCrLf();
    MonLib::PutStr("   Free      : ");
    put_size(MemInfo::m_maxStreamAreaSize > MemInfo::m_allocatedSize
                 ? MemInfo::m_maxStreamAreaSize - MemInfo::m_allocatedSize : 0);
    MonLib::PutCrLf();
    MonLib::PutStr("   Type      :");
    if (MemInfo::m_streamBufferType >= MemInfo::kTypeNum) {
        MonLib::PutStr(" not allocated\r\n");
        return;
    }
    MonLib::PutChar(' ');
    print_use(MemInfo::m_streamBufferType, MemInfo::m_streamBufferSubType);
}
