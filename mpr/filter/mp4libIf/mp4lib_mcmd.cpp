// The "MP4L" console: the trace channels of the MP4 library interface and the local cache,
// and the sub-commands that exercise the allocator and a medium of the console's own.
#include <cstdio>
#include <cstdlib>

#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/mp4LocalCache/mp4_local_cache.h"
#include "mpr/filter/mp4libIf/mp4lib_if.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/stop_watch.h"

namespace {

MonCtrl s_dbg("MP4L", false);
MonCtrl s_err("MP4L", true);
MonCtrl s_log("MP4L", false);
MonCtrl s_mcmd("MP4L", true);
MonCtrl s_fnc("MP4L", false);
MonFltTbl s_filter[6] = {{"Debug", s_dbg.GetEnableFlag()}, {"Error", s_err.GetEnableFlag()},
                         {"Log", s_log.GetEnableFlag()},   {"MCmd", s_mcmd.GetEnableFlag()},
                         {"Func", s_fnc.GetEnableFlag()},  {nullptr, nullptr}};

dfs_If* s_dfs = nullptr;
Mp4LocalCache* s_fileDes = nullptr;

struct ErrName {
    UInt32 code;
    const char* name;
};
constexpr ErrName kNames[] = {
    {1, "QMF_ERCD_MALLOC"}, {2, "QMF_ERCD_FILE"}, {3, "QMF_ERCD_NOTSUPPORT"}, {4, "QMF_ERCD_HANDLE"},
    {5, "QMF_ERCD_RESOURCE"}, {6, "QMF_ERCD_INVALID_PARAM"}, {7, "QMF_ERCD_INIT"}, {8, "QMF_ERCD_OVER_RANGE"},
    {9, "QMF_ERCD_NODATA"}, {10, "QMF_ERCD_INTERNAL"}, {17, "QMF_ERCD_MODE"}, {0x1001, "QMF_ERCD_NOMOVIE"},
    {0x1002, "QMF_ERCD_TRACKNUM"}, {0x1003, "QMF_ERCD_NOTRACK"}, {0x1004, "QMF_ERCD_TRACKREFNUM"},
    {0x1005, "QMF_ERCD_DATAREFNUM"}, {0x1006, "QMF_ERCD_NODATAREF"}, {0x1007, "QMF_ERCD_SAMPLEDESNUM"},
    {0x1008, "QMF_ERCD_NOSAMPLEDES"}, {0x1009, "QMF_ERCD_MOOVPOS"}, {0x100A, "QMF_ERCD_MDATPOS"},
    {0x100B, "QMF_ERCD_MOOFPOS"}, {0x100D, "QMF_ERCD_NOSAMPLE"}, {0x100E, "QMF_ERCD_CHUNKNO"},
    {0x100F, "QMF_ERCD_MEDIATYPE"}, {0x1010, "QMF_ERCD_CODECTYPE"}, {0x1011, "QMF_ERCD_DATASIZE"},
    {0x1012, "QMF_ERCD_INVALID_TIMING"}, {0x1013, "QMF_ERCD_FREESIZE"}, {0x1014, "QMF_ERCD_ALREADY_INIT"},
    {0x1015, "QMF_ERCD_FRAGMENTINDEX_NUM"}, {0x1016, "QMF_ERCD_NO_FRAGMENTINDEX"},
    {0x1017, "QMF_ERCD_SAMPLEDES_HANDLE"}, {0x1018, "QMF_ERCD_OVER_DATAOFFSET"},
    {0x1019, "QMF_ERCD_OVER_DURATION"}, {0x101A, "QMF_ERCD_STBL"}, {0x101B, "QMF_ERCD_OVER_SAMPLENUM"},
    {0x101C, "QMF_ERCD_FORMATTYPE"}, {0x101D, "QMF_ERCD_PRFL_FEATURENUM"}, {0x2002, "QMF_ERCD_NOTFOUND"},
    {0x2003, "QMF_ERCD_FORMAT"}, {0x2004, "QMF_ERCD_MOVIE_TIME"}, {0x2006, "QMF_ERCD_NONPLAY_TRACK"},
    {0x2007, "QMF_ERCD_MUTE_TRACK"}, {0x2008, "QMF_ERCD_MOVIE_NOSAMPLE"}, {0x2009, "QMF_ERCD_SAMPLENO"},
    {0x200A, "QMF_ERCD_SAMPLE_READINFO"}, {0x200B, "QMF_ERCD_TRACKNO"}, {0x200C, "QMF_ERCD_SAMPLEDESNO"},
    {0x200D, "QMF_ERCD_UNKNOWNATOM"}, {0x200E, "QMF_ERCD_INDEXNO"}, {0x200F, "QMF_ERCD_NOMOOV"},
    {0x2010, "QMF_ERCD_FRAGMENTNO"},
};

int Test(long argc, char** argv) {
    if (argc != 4) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    UInt32 size = static_cast<UInt32>(std::strtoul(argv[1], nullptr, 0));
    UInt32 count = static_cast<UInt32>(std::strtoul(argv[2], nullptr, 0));
    UInt32 pause = static_cast<UInt32>(std::strtoul(argv[3], nullptr, 0));
    for (UInt32 i = 0; i < count; ++i) {
        static_cast<void>(new UInt8[size]);  // kept: the test loads the allocator
        MprUtil_SleepMs(pause / 1000);
    }
    s_mcmd.PutStr(" Complete!! \n");
    return 1;
}

int Start(long argc, char** argv) {
    if (argc < 2) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    if (s_dfs == nullptr) s_dfs = dfs_If::Create(argv[1], -1, 100);
    s_mcmd.PutStr(" Cleate dfsIf \n");
    if (s_dfs != nullptr) s_dfs->Mount(8, nullptr);
    s_mcmd.PutStr(" mount dfsIf \n");
    return 1;
}

int End(long, char**) {
    delete s_dfs;
    s_dfs = nullptr;
    delete s_fileDes;
    s_fileDes = nullptr;
    s_mcmd.PutStr(" Delete FileDes \n");
    return 1;
}

int WriteTest(long argc, char** argv) {
    if (s_dfs == nullptr) {
        s_mcmd.PutStr(" Not Mounted!! \n");
        return 1;
    }
    if (argc != 3) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    UInt32 size = static_cast<UInt32>(std::strtoul(argv[1], nullptr, 0));
    UInt8* buffer = new UInt8[size];
    for (UInt32 i = 0; i < size; ++i) buffer[i] = static_cast<UInt8>(i);
    static const UInt32 kChunks[] = {0x8000, 0x20000, 0x80000, 0x100000, 0x800000, 0xA00000};
    UInt32 rc = 0;
    for (UInt32 chunk : kChunks) {
        s_mcmd.PutStr("\r\nfwriteTime :CacheSize = 0x");
        s_mcmd.PutHex(8, chunk);
        for (int n = 0; n < 10 && rc == 0; ++n) {
            UInt32 handle = 0;
            rc = s_dfs->Open(argv[2], 0x1746, &handle);
            if (rc != 0) {
                s_mcmd.PutStr("\r\nFileOpenError = 0x");
                break;
            }
            MprUtil_StopWatchRecord watch{};
            MprUtil_StopWatchStart(&watch);
            for (UInt32 at = 0; at < size && rc == 0; at += chunk) {
                UInt32 done = 0;
                rc = s_dfs->Write(handle, buffer + at, size - at < chunk ? size - at : chunk, &done);
            }
            if (rc != 0) {
                s_mcmd.PutStr("\r\nFileWriteError = 0x");
                s_dfs->Close(handle, 1);
                break;
            }
            s_dfs->Flush(handle);
            s_mcmd.PutStr("**** fwriteTime = [\t");
            MprUtil_StopWatchStop(&watch);
            s_mcmd.PutDec(MprUtil_StopWatchElapsed(&watch, 1));
            s_mcmd.PutStr(" ]\t");
            s_mcmd.PutHexLn(8, chunk);
            rc = s_dfs->Close(handle, 0);
            if (rc != 0) {
                s_mcmd.PutStr("\r\nFileCloseError = 0x");
                s_dfs->Close(handle, 1);
                break;
            }
            s_dfs->Flush(0);
            rc = s_dfs->Remove(argv[2]);
            if (rc != 0) s_mcmd.PutStr("\r\nFileRmoveError = 0x");
        }
        if (rc != 0) break;
    }
    if (rc != 0) s_mcmd.PutHexLn(8, rc);
    delete[] buffer;
    return 1;
}

const MonCmdTbl kSubTable[] = {
    {"TEST", &Test, "TEST"},
    {"START", &Start, "START MP4LIB MCMD  \t: START <FilePath>"},
    {"WTEST", &WriteTest, "Write TEST\t\t\t\t: WTEST <bufSize> <FilePath>"},
    {"END", &End, "END MP4LIB MCMD  \t\t: END "},
    {nullptr, nullptr, nullptr}};

}  // namespace

void Mp4libMcmd::Init() {
    MonLib::AddFilterGroup("MP4L", s_filter);
    MonLib::AddCmd("MP4L", &Mp4libMcmd::Mp4Lib, "MP4lib Monitor Command");
}

int Mp4libMcmd::Mp4Lib(long argc, char** argv) { return MonLib::ExecSubCmd(kSubTable, argc - 1, argv + 1); }

void Mp4LibPutErr(UInt32 level, UInt32 code, const char* file, int line) {
    if (code == 0) return;
    log::Put(16, 78, level, code >> 16, code & 0xFFFF, static_cast<UInt32>(line));
    if (!s_err.GetEnable()) return;
    s_err.PutTag();
    s_err.PutStr("Mp4DLib faild at ");
    s_err.PutStr(file);
    s_err.PutStr("(");
    s_err.PutDec(static_cast<UInt32>(line));
    s_err.PutStr(") ErrCd: 0x");
    s_err.PutHexLn(8, code);
}

void Mp4LibPutErrName(UInt32 code) {
    if (code == 0) return;
    for (const ErrName& e : kNames) {
        if (e.code == code) {
            s_mcmd.PutStr(e.name);
            s_mcmd.PutStr("\r\n");
            return;
        }
    }
    s_mcmd.PutStr("error...\r\n");
}

void Mp4LibPutFunc(const char* mark, const char* file, int line, const char* signature) {
    if (!s_fnc.GetEnable()) return;
    s_fnc.PutStr("[FUNC]");
    s_fnc.PutStr(file);
    s_fnc.PutStr("(");
    s_fnc.PutDec(static_cast<UInt32>(line));
    s_fnc.PutStr(") ");
    s_fnc.PutStr(signature);
    s_fnc.PutStr("() :");
    s_fnc.PutStrLn(mark);
}

void Mp4LibPutDbg(int line, const char* text) {
    if (!s_dbg.GetEnable()) return;
    s_dbg.PutStr("[DEBUG](");
    s_dbg.PutDec(static_cast<UInt32>(line));
    s_dbg.PutStr(")");
    s_dbg.PutStrLn(text);
}

void Mp4LibPutDbgDec(int line, const char* label, UInt32 value) {
    if (!s_dbg.GetEnable()) return;
    s_dbg.PutStr("[DEBUG](");
    s_dbg.PutDec(static_cast<UInt32>(line));
    s_dbg.PutStr(")");
    s_dbg.PutStr(label);
    s_dbg.PutStr(" :");
    s_dbg.PutDecLn(value);
}

void Mp4LibPutDbgHex(int line, const char* label, UInt32 value) {
    if (!s_dbg.GetEnable()) return;
    s_dbg.PutStr("[DEBUG](");
    s_dbg.PutDec(static_cast<UInt32>(line));
    s_dbg.PutStr(")");
    s_dbg.PutStr(label);
    s_dbg.PutStr(" :0x");
    s_dbg.PutHexLn(8, value);
}
