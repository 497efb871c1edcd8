// The "MP4L" console: the trace channels of the MP4 library interface and the local cache,
// and the sub-commands that exercise the allocator and a medium of the console's own.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/mp4_local_cache/mp4_local_cache.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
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
        // Kept: the test loads the allocator. A refused allocation ends the test, it does not
        // end the program.
        if (new (std::nothrow) UInt8[size] == nullptr) {
            s_mcmd.PutStr(" Alloc Failed!! : ");
            s_mcmd.PutDecLn(i);
            return 1;
        }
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
    UInt8* buffer = new (std::nothrow) UInt8[size];
    if (buffer == nullptr) {
        s_mcmd.PutStr(" Alloc Failed!! \n");
        return 1;
    }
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

int ReadTest(long argc, char** argv) {
    if (s_dfs == nullptr) {
        s_mcmd.PutStr(" Not Mounted!! \n");
        return 1;
    }
    if (argc != 4) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    UInt32 size = static_cast<UInt32>(std::strtoul(argv[1], nullptr, 0));
    UInt32 piece = static_cast<UInt32>(std::strtoul(argv[2], nullptr, 0)) * 1024;
    if (size == 0 || piece == 0) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    UInt8* buffer = new (std::nothrow) UInt8[size];
    if (buffer == nullptr) {
        s_mcmd.PutStr(" Alloc Failed!! \n");
        return 1;
    }
    UInt32 rc = 0;
    for (int n = 0; n < 10; ++n) {
        UInt32 handle = 0;
        rc = s_dfs->Open(argv[3], 1, &handle);
        if (rc != 0) {
            s_mcmd.PutStr("\r\nFileOpenError = 0x");
            break;
        }
        MprUtil_StopWatchRecord watch{};
        MprUtil_StopWatchStart(&watch);
        for (UInt32 at = 0; at < size && rc == 0; at += piece) {
            UInt32 done = 0;
            rc = s_dfs->Read(handle, buffer + at, size - at < piece ? size - at : piece, &done);
            if (rc == 0 && done == 0) break;  // the file is shorter than the buffer
        }
        if (rc != 0) {
            s_mcmd.PutStr("\r\nFileReadError = 0x");
            s_dfs->Close(handle, 1);
            break;
        }
        MprUtil_StopWatchStop(&watch);
        s_mcmd.PutStr("**** fwriteTime = [\t");
        s_mcmd.PutDec(MprUtil_StopWatchElapsed(&watch, 1));
        s_mcmd.PutStr(" ]\t");
        s_mcmd.PutHexLn(8, piece);
        rc = s_dfs->Close(handle, 0);
        if (rc != 0) {
            s_mcmd.PutStr("\r\nFileCloseError = 0x");
            s_dfs->Close(handle, 1);
            break;
        }
    }
    if (rc != 0) s_mcmd.PutHexLn(8, rc);
    delete[] buffer;
    return 1;
}

int PlayMpeg4(long argc, char** argv) {
    if (s_dfs == nullptr) {
        s_mcmd.PutStr(" Not Mounted!! \n");
        return 1;
    }
    if (argc != 2 && argc != 3) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    UInt32 cacheSize = argc == 3 ? static_cast<UInt32>(std::strtoul(argv[2], nullptr, 0)) * 1024 : 0x8000;
    if (cacheSize == 0) cacheSize = 0x8000;
    s_mcmd.PutStr("\r\nReadMovieResTime :CacheSize = 0x");
    s_mcmd.PutHexLn(8, cacheSize);
    delete s_fileDes;
    s_fileDes = new Mp4LocalCache(cacheSize);
    for (int n = 0; n < 10; ++n) {
        UInt32 handle = 0;
        UInt32 rc = s_fileDes->Open(s_dfs, argv[1], 1, &handle);
        if (rc != 0) {
            s_mcmd.PutStr("\r\nOPEN FILE FAILD ec = 0x");
            s_mcmd.PutHexLn(8, rc);
            return 1;
        }
        qmf_Handle* movie = nullptr;
        if (Mp4libIf::NewMovieWithFileDes(s_fileDes, &movie) != 0) {
            s_mcmd.PutStr("NewMovieWithFileDes Error!!\n");
            if (movie != nullptr) mp4_ApCm_DeleteMovie(movie);
            s_fileDes->ForceClose();
            return 1;
        }
        MprUtil_StopWatchRecord watch{};
        MprUtil_StopWatchStart(&watch);
        UInt32 status = 0;
        if (mp4_ApPs_ReadMovieRes(movie, &status, 1) != 0) {
            s_mcmd.PutStr(" ReadStatus = 0x");
            s_mcmd.PutHexLn(8, status);
        }
        MprUtil_StopWatchStop(&watch);
        s_mcmd.PutStr("**** ReadMovieResTime = [");
        s_mcmd.PutDec(MprUtil_StopWatchElapsed(&watch, 1));
        s_mcmd.PutStr(" ]\r\n");
        s_mcmd.PutStr("mp4_ApCm_DeleteMovie...\n");
        if (Mp4libIf::DeleteMovie(movie) != 0) s_mcmd.PutStr("MovieResource Delete Error!!\n");
        s_fileDes->Close();
    }
    s_mcmd.PutStr("\r\n*********** Complete **********\r\n");
    return 1;
}

// Announces a library step and prints its result's name; true when it succeeded.
bool step(const char* name, UInt32 result) {
    s_mcmd.PutStr(name);
    if (result == 0) s_mcmd.PutStr("QMF_ERCD_SUCCESS\r\n");
    else Mp4LibPutErrName(result);
    return result == 0;
}

// The two-track movie the write timing writes: MPEG-4 Visual at 30000/1001 and AAC at
// 24 kHz, `chunks` chunks of 15 pictures and the sound of their time; the media bytes.
UInt32 build_sample_movie(qmf_Handle* movie, UInt32 chunks, UInt64* mediaSize) {
    bool ok = step("mp4_ApRc_CreateMovieRes...",
                   mp4_ApRc_CreateMovieRes(movie, 0x11000000, Mp4libIf::kCameraBrand, 0, 0, 0, 0, 90000));
    for (UInt32 brand : {Mp4libIf::kCameraBrand, qmf_Fourcc("mp42"), qmf_Fourcc("isom")})
        ok = ok && step("mp4_ApRc_AddCompatibleBrand...", mp4_ApRc_AddCompatibleBrand(movie, brand));
    ok = ok && step("mp4_ApRc_SetFileProfileInfo - ", mp4_ApRc_SetFileProfileInfo(movie, 0));
    qmf_Track* video = nullptr;
    qmf_Track* audio = nullptr;
    qmf_DataRefEntry* ref = nullptr;
    qmf_SampleEntry* entry = nullptr;
    ok = ok && step("mp4_ApRc_AddTrack...", mp4_ApRc_AddTrack(movie, 30000, 0, 0, 0x55C4, 5, 0, &video));
    ok = ok && step("mp4_ApRc_SetVideoTrack...", mp4_ApRc_SetVideoTrack(video, 720u << 16, 480u << 16, 5));
    ok = ok && step("mp4_ApRc_AddDataRef...", mp4_ApRc_AddDataRef(video, nullptr, &ref));
    const qmf_VideoSampleDesParam picture{qmf_Fourcc("mp4v"), ref, 320, 240, 0x00480000, 0x00480000, 5};
    ok = ok && step("mp4_ApRc_AddVideoSampleDes...", mp4_ApRc_AddVideoSampleDes(video, &picture, &entry));
    UInt8 info[32];
    for (UInt32 i = 0; i < sizeof info; ++i) info[i] = static_cast<UInt8>(i);
    ok = ok && step("mp4_ApRc_SetMpeg4ESDesByParam...",
                    mp4_ApRc_SetMpeg4ESDesByParam(entry, 0x20, 4, 81920, 384000, 384000, 32, info, 5));
    ok = ok && step("mp4_ApRc_SetTrackPresentationType...", mp4_ApRc_SetTrackPresentationType(video, 1, 0));
    qmf_TrackInfo trackInfo{};
    ok = ok && step("mp4_ApPs_GetTrackInfo...", mp4_ApPs_GetTrackInfo(video, &trackInfo));
    const UInt32 vprf[10] = {trackInfo.m_trackId, qmf_Fourcc("mp4v"), 259, 0, 384, 384, 982057, 982057,
                             (320u << 16) | 240u, 0x00010001};
    ok = ok && step("mp4_ApRc_SetVideoProfileInfo...", mp4_ApRc_SetVideoProfileInfo(movie, 1, vprf));
    ok = ok && step("mp4_ApRc_AddTrack...", mp4_ApRc_AddTrack(movie, 24000, 0, 0, 0x55C4, 5, 1, &audio));
    ok = ok && step("mp4_ApRc_SetAudioTrack...", mp4_ApRc_SetAudioTrack(audio, 5));
    ok = ok && step("mp4_ApRc_AddDataRef...", mp4_ApRc_AddDataRef(audio, nullptr, &ref));
    const qmf_AudioSampleDesParam sound{qmf_Fourcc("mp4a"), ref, 2, 24000u << 16};
    ok = ok && step("mp4_ApRc_AddAudioSampleDes...", mp4_ApRc_AddAudioSampleDes(audio, &sound, &entry));
    ok = ok && step("mp4_ApRc_SetMpeg4ESDesByParam...",
                    mp4_ApRc_SetMpeg4ESDesByParam(entry, 0x40, 5, 1536, 128000, 128000, 16, info, 5));
    ok = ok && step("mp4_ApRc_SetTrackPresentationType...", mp4_ApRc_SetTrackPresentationType(audio, 1, 0));
    ok = ok && step("mp4_ApPs_GetTrackInfo...", mp4_ApPs_GetTrackInfo(audio, &trackInfo));
    const UInt32 aprf[8] = {trackInfo.m_trackId, qmf_Fourcc("mp4a"), 527, 0, 128, 128, 24000, 2};
    ok = ok && step("mp4_ApRc_SetAudioProfileInfo...", mp4_ApRc_SetAudioProfileInfo(movie, 1, aprf));
    if (!ok) return QMF_ERCD_INTERNAL;
    UInt64 at = 0, soundTime = 0;
    for (UInt32 c = 0; c < chunks; ++c) {
        for (UInt32 n = 0; n < 15; ++n) {
            const UInt32 size = n == 0 ? 4000 : 1000;
            UInt32 r = mp4_ApRc_AddSampleEx(video, 1, 1001, at, size, n == 0 ? 0 : 1, n % 3 == 0 ? 3003 : 0);
            if (r != 0) return r;
            at += size;
        }
        if (UInt32 r = mp4_ApRc_CloseChunk(video); r != 0) return r;
        const UInt64 pictureEnd = UInt64{c + 1} * 15 * 1001 * 24000 / 30000;
        bool any = false;
        for (; soundTime + 1024 <= pictureEnd; soundTime += 1024, at += 300, any = true) {
            if (UInt32 r = mp4_ApRc_AddSampleEx(audio, 1, 1024, at, 300, 0, 0); r != 0) return r;
        }
        if (any) {
            if (UInt32 r = mp4_ApRc_CloseChunk(audio); r != 0) return r;
        }
    }
    *mediaSize = at;
    return 0;
}

int RecMpeg4(long argc, char** argv) {
    if (s_dfs == nullptr) {
        s_mcmd.PutStr(" Not Mounted!! \n");
        return 1;
    }
    if (argc != 4) {
        s_mcmd.PutStr(" Invalid Arg!! \n");
        return 1;
    }
    const UInt32 chunks = static_cast<UInt32>(std::strtoul(argv[3], nullptr, 0));
    qmf_Handle* movie = nullptr;
    if (!step("mp4_ApCm_NewMovie...", mp4_ApCm_NewMovie(&movie))) return 1;
    UInt64 mediaSize = 0, moov = 0, media = 0;
    UInt32 r = build_sample_movie(movie, chunks, &mediaSize);
    if (r == 0) r = step("mp4_ApRc_GetAtomPosition...", mp4_ApRc_GetAtomPosition(movie, 1, mediaSize, &moov, &media)) ? 0 : 1;
    for (UInt64 left = media; r == 0 && left > 0;) {
        Int32 shift = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<Int32>(left);
        r = mp4_ApRc_ShiftChunkOffset(movie, nullptr, shift, 0);
        left -= static_cast<UInt64>(shift);
    }
    const qmf_DateTime stamp{0, 0, 12, 31, 1, 2005};
    static const UInt32 kCaches[] = {0x8000, 0x20000, 0x80000, 0x100000, 0x800000, 0xA00000};
    for (UInt32 cacheSize : kCaches) {
        if (r != 0) break;
        s_mcmd.PutStr("\r\nWriteMovieResTime :CacheSize = 0x");
        s_mcmd.PutHexLn(8, cacheSize);
        for (int n = 0; n < 10 && r == 0; ++n) {
            Mp4LocalCache cache(cacheSize);
            UInt32 handle = 0;
            r = cache.Open(s_dfs, argv[1], 0x1746, &handle);
            if (r != 0) {
                s_mcmd.PutStr("\r\nOPEN FILE FAILD ec = 0x");
                s_mcmd.PutHexLn(8, r);
                break;
            }
            mp4_ApCm_SetFileDes(movie, &cache);
            MprUtil_StopWatchRecord watch{};
            MprUtil_StopWatchStart(&watch);
            bool written = step("mp4_ApRc_WriteMovieRes...",
                                mp4_ApRc_WriteMovieRes(movie, 0, moov, media, mediaSize, &stamp, &stamp));
            MprUtil_StopWatchStop(&watch);
            s_mcmd.PutStr("**** WriteMovieResTime = [");
            s_mcmd.PutDec(MprUtil_StopWatchElapsed(&watch, 1));
            s_mcmd.PutStr(" ]\r\n");
            cache.Close();
            mp4_ApCm_SetFileDes(movie, nullptr);
            UInt32 removed = s_dfs->Remove(argv[1]);
            if (removed != 0) {
                s_mcmd.PutStr("\r\nFileRmoveError = 0x");
                s_mcmd.PutHexLn(8, removed);
                r = removed;
            }
            if (!written) r = 1;
        }
    }
    step("mp4_ApCm_DeleteMovie...", mp4_ApCm_DeleteMovie(movie));
    s_mcmd.PutStr("\n*********** Complete **********\n");
    return 1;
}

const MonCmdTbl kSubTable[] = {
    {"TEST", &Test, "TEST"},
    {"START", &Start, "START MP4LIB MCMD  \t: START <FilePath>"},
    {"WTEST", &WriteTest, "Write TEST\t\t\t\t: WTEST <bufSize> <FilePath>"},
    {"RTEST", &ReadTest, "Read TEST\t\t\t\t: RTEST <bufkSize><blockSize> <FilePath>"},
    {"END", &End, "END MP4LIB MCMD  \t\t: END "},
    {"PLMPG4", &PlayMpeg4, "PLAY MP4 MPEG4 SAMPLE  : PLMPG4 <FilePath> <blockSize>"},
    {"RCMPG4", &RecMpeg4, "REC MP4 MPEG4 SAMPLE\t: RCMPG4 <FilePath> <blockSize> <chunkNum>"},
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

void Mp4LibPutLog(int line, const char* text) {
    if (!s_log.GetEnable()) return;
    s_log.PutStr("[LOG](");
    s_log.PutDec(static_cast<UInt32>(line));
    s_log.PutStr(")");
    s_log.PutStrLn(text);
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
