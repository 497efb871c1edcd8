#include "mpr/filter/read/cache/stream_cache_mcmd.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/filter/read/cache/stream_cache_mon.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"

MonFltTbl StreamCacheMcmd::m_monFilter[4] = {{"MSG", &StreamCacheMon::mb_msgFlg},
                                             {"ERR", &StreamCacheMon::mb_errFlg},
                                             {"DEBUG", &StreamCacheMon::mb_debugFlg},
                                             {nullptr, nullptr}};
dfs_If* StreamCacheMcmd::mp_dfs = nullptr;
UInt32 StreamCacheMcmd::m_dfsHandle = 0;
char StreamCacheMcmd::mp_dirName[256] = {};
char StreamCacheMcmd::mp_fileName[256] = {};

namespace {

constexpr UInt32 kScmErr = StreamCacheMon::CH_ERR;

void scm_line(const char* text) {
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::StrLn(kScmErr, text);
}

void scm_hex(const char* text, UInt32 value) { StreamCacheMon::LineHex(kScmErr, text, 8, value); }

void scm_copy_name(char* to, const char* from) {
    std::strncpy(to, from, 255);
    to[255] = '\0';
}

// The key fields of the debug file: zero-padded 8- and 16-byte names.
void scm_names(char dir[8], char file[16]) {
    std::memset(dir, 0, 8);
    std::memset(file, 0, 16);
    std::memcpy(dir, StreamCacheMcmd::mp_dirName, strnlen(StreamCacheMcmd::mp_dirName, 8));
    std::memcpy(file, StreamCacheMcmd::mp_fileName, strnlen(StreamCacheMcmd::mp_fileName, 16));
}

bool scm_need_client() {
    if (StreamCacheMcmd::mp_dfs != nullptr) return true;
    scm_line("Not Exec [CACHE DEBUG ON]");
    return false;
}

bool scm_need_file() {
    if (!scm_need_client()) return false;
    if (StreamCacheMcmd::m_dfsHandle != 0) return true;
    scm_line("Not Open File.");
    return false;
}

void scm_records(const BaseList& list) {
    for (UInt32 i = 0; i < list.GetNum(); ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        list.Get(i, &p, &s);
        StreamCacheMon::Tag(kScmErr);
        StreamCacheMon::Str(kScmErr, "Addr : 0x");
        StreamCacheMon::Hex(kScmErr, 8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
        StreamCacheMon::Str(kScmErr, " Size : 0x");
        StreamCacheMon::Hex(kScmErr, 8, s);
        StreamCacheMon::CrLf(kScmErr);
    }
}

void scm_result(UInt32 rc) { StreamCacheMon::ErrorCode(rc); }

int scm_on(long, char**) {
    scm_line("CACHE DEBUG ON");
    scm_line("deviceName : /stdfs");
    if (StreamCacheMcmd::mp_dfs != nullptr) return 1;
    dfs_If* dfs = new dfs_If("/stdfs", -1, 100);
    if (dfs->ClearCancelFlag() != 0) {
        scm_line("CLEAR CANCEL FLAG ERROR");
        delete dfs;
        return 0;
    }
    if (dfs->Mount(dfs_If::kAnyBackEnd, nullptr) != 0) {
        scm_line("MOUNT ERROR");
        delete dfs;
        return 0;
    }
    StreamCacheMcmd::mp_dfs = dfs;
    return 1;
}

int scm_off(long, char**) {
    scm_line("CACHE DEBUG OFF");
    dfs_If* dfs = StreamCacheMcmd::mp_dfs;
    if (dfs == nullptr) return 1;
    if (StreamCacheMcmd::m_dfsHandle != 0) {
        dfs->Close(StreamCacheMcmd::m_dfsHandle, 0);
        StreamCacheMcmd::m_dfsHandle = 0;
        StreamCacheMcmd::mp_dirName[0] = StreamCacheMcmd::mp_fileName[0] = '\0';
    }
    dfs->Unmount(0);
    delete dfs;
    StreamCacheMcmd::mp_dfs = nullptr;
    return 1;
}

int scm_readopen(long argc, char** argv) {
    scm_line("CACHE DEBUG READOPEN");
    if (!scm_need_client()) return 0;
    if (StreamCacheMcmd::m_dfsHandle != 0) {
        scm_line("Already Opened File.");
        return 0;
    }
    if (argc < 2) {
        scm_line("Format : CACHE DEBUG READOPEN [FILENAME]");
        return 0;
    }
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::Str(kScmErr, "FILE OPEN : ");
    StreamCacheMon::StrLn(kScmErr, argv[1]);
    scm_copy_name(StreamCacheMcmd::mp_dirName, "CURRENT");
    scm_copy_name(StreamCacheMcmd::mp_fileName, argv[1]);
    UInt32 h = 0;
    if (StreamCacheMcmd::mp_dfs->Open(argv[1], 1, &h) != 0) {
        scm_line("FILE OPEN ERROR");
        return 0;
    }
    StreamCacheMcmd::m_dfsHandle = h;
    return 1;
}

int scm_close(long, char**) {
    scm_line("CACHE DEBUG CLOSE");
    if (!scm_need_file()) return 0;
    StreamCacheMcmd::mp_dfs->Close(StreamCacheMcmd::m_dfsHandle, 0);
    StreamCacheMcmd::m_dfsHandle = 0;
    StreamCacheMcmd::mp_dirName[0] = StreamCacheMcmd::mp_fileName[0] = '\0';
    return 1;
}

int scm_read(long argc, char** argv) {
    scm_line("CACHE DEBUG READ");
    if (!scm_need_file()) return 0;
    if (argc < 3) {
        scm_line("Format : DEBUG READ [OFFSET] [SIZE] [CACHE(1/0)] [SEEK(1/0)] [OFFSET_ALIGN]");
        return 0;
    }
    char dir[8];
    char file[16];
    scm_names(dir, file);
    StreamCache::FileRef ref{StreamCacheMcmd::m_dfsHandle, dir, file, MprUtil_HexToInt(argv[1])};
    UInt32 size = MprUtil_HexToInt(argv[2]);
    UInt32 cache = argc > 3 ? MprUtil_DecToInt(argv[3]) : 1;
    UInt32 seek = argc > 4 ? MprUtil_DecToInt(argv[4]) : 1;
    UInt32 align = argc > 5 ? MprUtil_DecToInt(argv[5]) : 0;
    BaseList list(4);
    UInt32 got = 0;
    UInt32 rc = StreamCache::Read(StreamCacheMcmd::mp_dfs, &ref, size, cache, seek, align, &list, &got);
    scm_result(rc);
    scm_hex("Read Size : 0x", got);
    scm_records(list);
    return 1;
}

int scm_free(long argc, char** argv) {
    scm_line("CACHE DEBUG FREE");
    if (argc < 3) {
        scm_line("Format : DEBUG FREE [ADDR] [SIZE]");
        return 0;
    }
    // The console names the area by the low 32 bits of its address: the area's own high
    // bits complete it, so an address outside the area is simply not found.
    void* top = nullptr;
    UInt32 areaSize = 0;
    UInt32 rc = StreamCache::GetArea(&top, &areaSize);
    if (rc != 0) return 0;
    uintptr_t base = reinterpret_cast<uintptr_t>(top) & ~uintptr_t{0xFFFFFFFFu};
    BaseList list(2);
    list.Add(reinterpret_cast<void*>(base | MprUtil_HexToInt(argv[1])), MprUtil_HexToInt(argv[2]));
    scm_result(StreamCache::Free(&list));
    return 1;
}

int scm_setarea(long argc, char** argv) {
    scm_line("CACHE DEBUG SET_AREA");
    if (argc < 3) {
        scm_line("Format : DEBUG SET_AREA [ADDR] [SIZE] [SAVE_CACHE]");
        return 0;
    }
    // Only an area the cache had before can be given again by its address.
    void* top = nullptr;
    UInt32 areaSize = 0;
    if (StreamCache::GetArea(&top, &areaSize) != 0) {
        scm_line("SET_AREA ERROR : no area to address");
        return 0;
    }
    uintptr_t base = reinterpret_cast<uintptr_t>(top) & ~uintptr_t{0xFFFFFFFFu};
    uintptr_t a = base | MprUtil_HexToInt(argv[1]);
    UInt32 size = MprUtil_HexToInt(argv[2]);
    uintptr_t t = reinterpret_cast<uintptr_t>(top);
    if (a < t || size > areaSize || a - t > areaSize - size) {
        scm_line("SET_AREA ERROR : outside the area");
        return 0;
    }
    scm_result(StreamCache::SetArea(reinterpret_cast<void*>(a), size));
    return 1;
}

int scm_unsetarea(long, char**) {
    scm_line("CACHE DEBUG UNSET_AREA");
    scm_result(StreamCache::UnsetArea());
    return 1;
}

int scm_issetarea(long, char**) {
    scm_line("CACHE DEBUG IS_SET_AREA");
    scm_line(StreamCache::IsSetArea() ? "ALREADY SET AREA!" : "NOT SET AREA!");
    return 1;
}

int scm_getarea(long, char**) {
    scm_line("CACHE DEBUG GET_AREA");
    void* top = nullptr;
    UInt32 size = 0;
    UInt32 rc = StreamCache::GetArea(&top, &size);
    if (rc != 0) {
        scm_hex("GETAREA ERROR : ", rc);
        return 1;
    }
    scm_line("----- GET AREA INFO ------");
    scm_hex("Buffer Top Addr : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(top)));
    scm_hex("Buffer Size     : 0x", size);
    return 1;
}

int scm_cancel(long argc, char** argv, bool set) {
    scm_line(set ? "CACHE DEBUG SET CANCEL FLG" : "CACHE DEBUG CLR CANCEL FLG");
    UInt32 h = argc > 1 ? MprUtil_HexToInt(argv[1]) : StreamCacheMcmd::m_dfsHandle;
    scm_result(set ? StreamCache::SetReadCancelFlag(h) : StreamCache::ClearReadCancelFlag(h));
    return 1;
}
int scm_setcancel(long argc, char** argv) { return scm_cancel(argc, argv, true); }
int scm_clrcancel(long argc, char** argv) { return scm_cancel(argc, argv, false); }

int scm_preloadstart(long, char**) {
    scm_line("CACHE DEBUG PRELOAD START");
    scm_result(StreamCache::PreloadStart());
    return 1;
}

int scm_preloadend(long, char**) {
    scm_line("CACHE DEBUG PRELOAD END");
    scm_result(StreamCache::PreloadEnd());
    return 1;
}

int scm_iscached(long argc, char** argv) {
    scm_line("CACHE DEBUG ISCACHED");
    if (!scm_need_client()) return 0;
    if (argc < 3) {
        scm_line("Format : DEBUG ISCACHED [DIRNAME] [FILENAME]");
        return 0;
    }
    bool cached = false;
    UInt32 rc = StreamCache::IsCached(StreamCacheMcmd::mp_dfs, argv[1], argv[2], &cached);
    if (rc == 0) scm_line(cached ? "CACHE HIT!" : "CACHE MISS HIT!");
    scm_result(rc);
    return 1;
}

// The current date and time as a modification time.
T_LTM scm_now() {
    UInt32 h = 0, m = 0, sec = 0, ms = 0;
    MprUtil_GetTimeOfDay(&h, &m, &sec, &ms);
    return T_LTM{0, 2026, 1, 1, static_cast<UInt8>(h), static_cast<UInt8>(m), static_cast<UInt8>(sec)};
}

int scm_readstill(long argc, char** argv) {
    scm_line("CACHE DEBUG READSTILL");
    if (!scm_need_file()) return 0;
    if (!StreamCache::IsSetArea()) {
        scm_line("Not Exec StreamCache::SetArea().");
        return 0;
    }
    if (argc < 3) {
        scm_line("Format : DEBUG READSTILL [OFFSET] [SIZE] [CACHE(1/0)] [SEEK(1/0)] [FILESIZE] [PROTECT] [OFFSET_ALIGN]");
        return 0;
    }
    char dir[8];
    char file[16];
    scm_names(dir, file);
    StreamCache::FileRef ref{StreamCacheMcmd::m_dfsHandle, dir, file, MprUtil_HexToInt(argv[1])};
    UInt32 size = MprUtil_HexToInt(argv[2]);
    UInt32 cache = argc > 3 ? MprUtil_DecToInt(argv[3]) : 1;
    UInt32 seek = argc > 4 ? MprUtil_DecToInt(argv[4]) : 1;
    T_STILL_INFO still{1, argc > 5 ? MprUtil_HexToInt(argv[5]) : size, scm_now(),
                       static_cast<UInt8>(argc > 6 ? MprUtil_DecToInt(argv[6]) : 0)};
    UInt32 align = argc > 7 ? MprUtil_DecToInt(argv[7]) : 0;
    BaseList list(4);
    UInt32 got = 0;
    scm_result(StreamCache::Read(StreamCacheMcmd::mp_dfs, &ref, size, cache, seek, align, &still, &list, &got));
    scm_hex("Read Size : 0x", got);
    scm_records(list);
    return 1;
}

int scm_addpreloadinfo(long argc, char** argv) {
    scm_line("CACHE DEBUG ADD_PRELOAD_INFO");
    if (argc < 5) {
        scm_line("Format ADDPRELOADINFO [DFS] [DIR_NAME] [FILE_NAME] [MAIN/THUM]");
        return 0;
    }
    PreloadInfoList::Item item{};
    // The console names a client by the low 32 bits of its address: only its own client, or
    // the client it opened the debug file on, can be meant.
    UInt32 low = MprUtil_HexToInt(argv[1]);
    dfs_If* dfs = StreamCacheMcmd::mp_dfs;
    item.dfs = dfs != nullptr && static_cast<UInt32>(reinterpret_cast<uintptr_t>(dfs)) == low ? dfs : nullptr;
    std::strncpy(item.dirName, argv[2], 8);
    std::strncpy(item.fileName, argv[3], 16);
    UInt32 type = MprUtil_DecToInt(argv[4]);
    item.type = type <= 1 ? type : 0;
    UInt32 rc = StreamCache::AddPreloadInfo(&item);
    if (rc != 0) scm_hex("ADD_PRELOAD_INFO ERROR : ", rc);
    return 1;
}

int scm_getnextpreload(long, char**) {
    scm_line("CACHE DEBUG GET_NEXT_PRELOAD");
    PreloadInfoList::Item item{};
    UInt32 rc = StreamCache::GetNextPreloadInfo(&item);
    if (rc != 0) {
        scm_hex("GET_NEXT_PRELOAD_INFO ERROR : ", rc);
        return 1;
    }
    scm_line("----- GET NEXT PRELOAD INFO ------");
    scm_hex("DFS             : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(item.dfs)));
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::Str(kScmErr, "DIR_NAME        : ");
    StreamCacheMon::StrLn(kScmErr, item.dirName);
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::Str(kScmErr, "FILE_NAME       : ");
    StreamCacheMon::StrLn(kScmErr, item.fileName);
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::Str(kScmErr, "PRELOAD_TYPE    : ");
    if (item.type == PreloadInfoList::TYPE_MAIN) {
        StreamCacheMon::StrLn(kScmErr, "PRELOAD_TYPE_MAIN");
    } else if (item.type == PreloadInfoList::TYPE_THUMBNAIL) {
        StreamCacheMon::StrLn(kScmErr, "PRELOAD_TYPE_THUMBNAIL");
    } else {
        StreamCacheMon::Hex(kScmErr, 8, item.type);
        StreamCacheMon::CrLf(kScmErr);
    }
    return 1;
}

int scm_preloadread(long argc, char** argv) {
    scm_line("CACHE DEBUG PRELOAD");
    if (!scm_need_file()) return 0;
    if (argc < 3) {
        scm_line("Format : DEBUG PRELOAD [OFFSET] [SIZE] [SEEK(1/0)] [FILESIZE] [PROTECT] [OFFSET_ALIGN]");
        return 0;
    }
    char dir[8];
    char file[16];
    scm_names(dir, file);
    StreamCache::FileRef ref{StreamCacheMcmd::m_dfsHandle, dir, file, MprUtil_HexToInt(argv[1])};
    UInt32 size = MprUtil_HexToInt(argv[2]);
    UInt32 seek = argc > 3 ? MprUtil_DecToInt(argv[3]) : 0;
    UInt32 fileSize = argc > 4 ? MprUtil_HexToInt(argv[4]) : size;
    UInt8 protect = static_cast<UInt8>(argc > 5 ? MprUtil_DecToInt(argv[5]) : 0);
    UInt32 align = argc > 6 ? MprUtil_DecToInt(argv[6]) : 0;
    T_LTM now = scm_now();
    BaseList list(4);
    UInt32 got = 0;
    scm_result(StreamCache::Preload(StreamCacheMcmd::mp_dfs, &ref, size, seek, align, fileSize, &now, protect, &list,
                                    &got));
    scm_hex("Read Size : 0x", got);
    scm_records(list);
    return 1;
}

// An address typed on the console: its low 32 bits, completed with the area's high bits.
bool scm_area_address(const char* text, uintptr_t* out) {
    void* top = nullptr;
    UInt32 size = 0;
    if (StreamCache::GetArea(&top, &size) != 0) return false;
    *out = (reinterpret_cast<uintptr_t>(top) & ~uintptr_t{0xFFFFFFFFu}) | MprUtil_HexToInt(text);
    return true;
}

int scm_swa(long argc, char** argv) {
    scm_line("CACHE SWA");
    if (argc < 3) {
        scm_line("Format : SWA [ADDR] [SIZE]");
        return 0;
    }
    uintptr_t a = 0;
    if (!scm_area_address(argv[1], &a)) return 0;
    BaseList list(2);
    list.Add(reinterpret_cast<void*>(a), MprUtil_HexToInt(argv[2]));
    scm_result(StreamCache::SetWrittenArea(&list));
    return 1;
}

int scm_cache(long argc, char** argv) {
    scm_line("CACHE DEBUG CACHE");
    if (argc < 4) {
        scm_line("Format : DEBUG CACHE [OFFSET] [ADDR] [SIZE] [FILESIZE] [PROTECT]");
        return 0;
    }
    uintptr_t a = 0;
    if (!scm_area_address(argv[2], &a)) return 0;
    char dir[8];
    char file[16];
    scm_names(dir, file);
    StreamCache::FileRef ref{StreamCacheMcmd::m_dfsHandle, dir, file, MprUtil_HexToInt(argv[1])};
    UInt32 size = MprUtil_HexToInt(argv[3]);
    T_LTM now = scm_now();
    StreamCache::Cache(StreamCacheMcmd::mp_dfs, &ref, reinterpret_cast<void*>(a), size,
                       argc > 4 ? MprUtil_HexToInt(argv[4]) : size, &now,
                       static_cast<UInt8>(argc > 5 ? MprUtil_DecToInt(argv[5]) : 0));
    return 1;
}

int scm_freecachedfs(long argc, char**) {
    scm_line("CACHE DEBUG FREECACHE DFS");
    if (argc < 2) {
        scm_line("Format : DEBUG FREECACHEDFS [DFS]");
        return 0;
    }
    StreamCache::FreeDfs(StreamCacheMcmd::mp_dfs);
    return 1;
}

int scm_freecachefile(long argc, char** argv) {
    scm_line("CACHE DEBUG FREECACHE FILE");
    if (argc < 4) {
        scm_line("Format : DEBUG FREECACHEFILE [DFS] [DIRNAME] [FILENAME]");
        return 0;
    }
    StreamCache::FreeFile(StreamCacheMcmd::mp_dfs, argv[2], argv[3]);
    return 1;
}

int scm_getstillinfo(long argc, char** argv) {
    scm_line("CACHE DEBUG GETSTILLINFO");
    if (!scm_need_client()) return 0;
    if (argc < 3) {
        scm_line("Format : DEBUG GETSTILLINFO [DIRNAME] [FILENAME]");
        return 0;
    }
    UInt32 size = 0;
    T_LTM t{};
    UInt8 protect = 0;
    UInt32 rc = StreamCache::GetCachedStillInfo(StreamCacheMcmd::mp_dfs, argv[1], argv[2], &size, &t, &protect);
    if (rc != 0) {
        scm_hex("GETSTILLINFO ERROR : ", rc);
        return 1;
    }
    scm_line("----- GET INFO ------");
    scm_hex("File Size          : ", size);
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::Str(kScmErr, "Modification Time  : ");
    StreamCacheMon::Ltm(kScmErr, t);
    StreamCacheMon::CrLf(kScmErr);
    scm_hex("Protect            : ", protect);
    return 1;
}

int scm_test(long argc, char** argv) {
    if (argc < 2) {
        scm_line("Test : TEST [PARAM]");
        return 0;
    }
    StreamCache::Test(MprUtil_DecToInt(argv[1]));
    return 1;
}

int scm_buffer(long, char**) {
    scm_line("CACHE INFO BUFFER");
    UInt32 remain = 0;
    UInt32 total = 0;
    UInt32 rc = StreamCache::GetRemainSize(&remain, &total);
    if (rc != 0) return 1;
    scm_hex("Remain Size [Byte] : ", remain);
    scm_hex("Buffer Size [Byte] : ", total);
    if (total == 0) {
        scm_line("Not Allocated");
        return 1;
    }
    StreamCacheMon::Tag(kScmErr);
    StreamCacheMon::Str(kScmErr, "Used percentage    : ");
    StreamCacheMon::Dec(kScmErr, static_cast<UInt32>(UInt64(total - remain) * 100 / total));
    StreamCacheMon::StrLn(kScmErr, "%");
    return 1;
}

int scm_queue(long, char**) {
    scm_line("CACHE INFO QUEUE");
    StreamCache::PrintQueues();
    return 1;
}

int scm_celltable(long argc, char** argv) {
    scm_line("CACHE INFO CELLTABLE");
    StreamCache::PrintCellTable(argc > 1 ? MprUtil_HexToInt(argv[1]) : 0, argc > 2 ? MprUtil_DecToInt(argv[2]) : 64);
    return 1;
}

int scm_celltableall(long, char**) {
    scm_line("CACHE INFO CELLTABLEALL");
    StreamCache::PrintCellTable(0, 0xFFFFFFFFu);
    return 1;
}

int scm_readcancel(long, char**) {
    scm_line("CACHE INFO READCANCEL");
    StreamCache::PrintReadCancelFlag();
    return 1;
}

int scm_preload(long, char**) {
    scm_line("CACHE INFO PRELOAD");
    StreamCache::PrintPreloadInfo();
    return 1;
}

int scm_cmdlog(long, char**) {
    scm_line("CACHE INFO CMDLOG");
    StreamCache::PrintCmdParam();
    return 1;
}

}  // namespace

const MonCmdTbl StreamCacheMcmd::m_cmdSubTblCache[] = {
    {"DEBUG", &StreamCacheMcmd::ExecCmdDebug, "DEBUG [ON/OFF/READOPEN]: Debug Mode Ctrl"},
    {"INFO", &StreamCacheMcmd::ExecCmdInfo, "INFO: Get Information"},
    {nullptr, nullptr, nullptr}};

const MonCmdTbl StreamCacheMcmd::m_cmdSubTblCacheDebug[] = {
    {"ON", scm_on, "DEBUG ON: Debug Mode On"},
    {"OFF", scm_off, "DEBUG OFF: Debug Mode Off"},
    {"READOPEN", scm_readopen, "DEBUG READOPEN [FILENAME]: File Open For Read"},
    {"READ", scm_read, "DEBUG READ [OFFSET] [SIZE] [CACHE(1/0)] [SEEK(1/0)] [OFFSET_ALIGN]: Read File"},
    {"PRELOADSTART", scm_preloadstart, "DEBUG PRELOAD START: Preload Start"},
    {"PRELOADEND", scm_preloadend, "DEBUG PRELOAD END: Preload End"},
    {"SETCANCELFLG", scm_setcancel, "DEBUG SET CANCEL FLG [FILEHANDLE]"},
    {"CLRCANCELFLG", scm_clrcancel, "DEBUG CLR CANCEL FLG [FILEHANDLE]"},
    {"FREE", scm_free, "DEBUG FREE [ADDR] [SIZE]: Free Buffer"},
    {"CLOSE", scm_close, "DEBUG CLOSE: File Close"},
    {"ISCACHED", scm_iscached, "DEBUG ISCACHED [DIRNAME] [FILENAME]: Is Cached"},
    {"SETAREA", scm_setarea, "DEBUG SET_AREA [ADDR] [SIZE] [SAVE_CACHE(1/0)] : Set Area"},
    {"UNSETAREA", scm_unsetarea, "DEBUG UNSET_AREA : Unset Area"},
    {"ISSETAREA", scm_issetarea, "DEBUG IS_SET_AREA : Already Set Area ?"},
    {"GETAREA", scm_getarea, "DEBUG GET_AREA : Get 'Set Area Info'"},
    {"READSTILL", scm_readstill, "DEBUG READSTILL [OFFSET] [SIZE] [SEEK(1/0)] [FILESIZE] [PROTECT]: Read File"},
    {"ADDPRELOADINFO", scm_addpreloadinfo, "DEBUG ADD_PRELOAD_INFO [DFS] [DIRNAME] [FILENAME] [MAIN/THUM]"},
    {"GETNEXTPRELOAD", scm_getnextpreload, "DEBUG GET_NEXT_PRELOAD : Get 'Next Preload Info'"},
    {"PRELOAD", scm_preloadread, "DEBUG PRELOAD [OFFSET] [SIZE] [SEEK(1/0)] [FILESIZE] [PROTECT]: Read File"},
    {"SWA", scm_swa, "DEBUG SWA: Set Written Area"},
    {"CACHE", scm_cache, "DEBUG CACHE: Cache File Data"},
    {"FREECACHEDFS", scm_freecachedfs, "DEBUG FREE CACHE DFS: Free Cache Data(DFS)"},
    {"FREECACHEFILE", scm_freecachefile, "DEBUG FREE CACHE FILE: Free Cache Data(FILE)"},
    {"GETSTILLINFO", scm_getstillinfo, "DEBUG GETSTILLINFO [DIRNAME] [FILENAME]: Get StillInfo"},
    {"TEST", scm_test, "DEBUG TEST [PARAM]: Test Implimentation"},
    {nullptr, nullptr, nullptr}};

const MonCmdTbl StreamCacheMcmd::m_cmdSubTblCacheInfo[] = {
    {"BUFFER", scm_buffer, "INFO BUFFER : Show Buffer Info"},
    {"QUEUE", scm_queue, "INFO QUEUE : Show Queue Info"},
    {"CELLTABLE", scm_celltable, "INFO CELLTABLE [OFFSET] [NUM]: Show Cell Table"},
    {"CELLTABLEALL", scm_celltableall, "INFO CELLTABLE ALL : Show Cell Table(All)"},
    {"READCANCEL", scm_readcancel, "INFO READCANCEL : Show Read Cancel Flag Info"},
    {"PRELOAD", scm_preload, "INFO PRELOAD : Show Preload Info List"},
    {"CMDLOG", scm_cmdlog, "INFO CMDLOG : Show Command Log"},
    {nullptr, nullptr, nullptr}};

int StreamCacheMcmd::Init() {
    mp_dfs = nullptr;
    m_dfsHandle = 0;
    scm_copy_name(mp_dirName, "DEBUGDIR");
    scm_copy_name(mp_fileName, "+DEBUG_FILE+");
    bool ok = MonLib::AddCmd("CACHE", &StreamCacheMcmd::ExecCmdCache, "Cache") != 0 &&
              MonLib::AddFilterGroup("CACHE", m_monFilter) == 0;
    UInt8 bits = 0;
    if (BackupLib::GetEepData(kSwitchItem, 1, &bits) != 0) bits = 0;
    if (ok) {
        MonLib::SetFilterFlag("CACHE", "ERR", (bits & 1) != 0 ? 1 : 0);
        MonLib::SetFilterFlag("CACHE", "MSG", (bits & 2) != 0 ? 1 : 0);
        MonLib::SetFilterFlag("CACHE", "DEBUG", (bits & 4) != 0 ? 1 : 0);
    }
    return ok ? 1 : 0;
}

int StreamCacheMcmd::ExecCmdCache(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTblCache, argc - 1, argv + 1); }
int StreamCacheMcmd::ExecCmdDebug(long argc, char** argv) {
    return MonLib::ExecSubCmd(m_cmdSubTblCacheDebug, argc - 1, argv + 1);
}
int StreamCacheMcmd::ExecCmdInfo(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTblCacheInfo, argc - 1, argv + 1); }
