// The MP4 reader side's console "MP4R" (five channels, an empty sub-command table), its print
// functions and the converter of lower-layer codes into the reader's 0x54xxxxxx family.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class Mp4ReaderMonCtrl : public MonCtrl {
public:
    Mp4ReaderMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~Mp4ReaderMonCtrl() override = default;
};

class Mp4ReaderMcmd {
public:
    static Mp4ReaderMonCtrl m_dbgMCtrl;
    static Mp4ReaderMonCtrl m_errMCtrl;
    static Mp4ReaderMonCtrl m_logMCtrl;
    static Mp4ReaderMonCtrl m_mcmdMCtrl;
    static Mp4ReaderMonCtrl m_fncMCtrl;
    static MonFltTbl m_Mp4RdFilter[6];
    static const MonCmdTbl m_cmdSubTableMp4Rd[1];

    static void Init();
    static int Mp4Reader(long argc, char** argv);

    // Dumps of the reader's lists on the debug channel, `count` records from ring slot
    // `start` on (modulo `ringSize`), for a developer's breakpoint or a temporary call: no
    // command of the console reaches them.
    static void PutAudioReadInfoList(const struct Mp4AudioReadInfo* ring, UInt32 ringSize, UInt32 start, UInt32 count);
    static void PutVideoReadInfoList(const struct Mp4VideoReadInfo* ring, UInt32 ringSize, UInt32 start, UInt32 count);
    static void PutOutBandData(const UInt8* bytes, UInt32 size);
};

// Error levels of the reader side.
enum Mp4RdErrLevel : UInt32 {
    kMp4RdLevelFilter = 0x100,
    kMp4RdLevelVideo = 0x200,
    kMp4RdLevelMpeg4 = 0x300,
    kMp4RdLevelAvc = 0x400,
    kMp4RdLevelAac = 0x600,
};

void Mp4RdPutLog(const char* text, int line);
void Mp4RdPutDbg(const char* text, int line);
void Mp4RdPutDbgDec(const char* label, UInt32 value, int line);
void Mp4RdPutDbgHex(const char* label, UInt32 value, int line);
// Nothing for code 0; else the event record and the "[ERROR] at" line.
void Mp4RdPutErr(UInt32 level, UInt32 code, const char* file, int line);
void Mp4RdLogEvent(UInt32 id, UInt32 a, UInt32 b);

// A code of the DFS client (0x0E…), the library interface (0xB0…) or the stream cache
// (0xC1…) as a reader code; codes without a translation give defaultCode, 0 gives 0.
UInt32 Mp4RdErrCnv(UInt32 code, UInt32 defaultCode);

// Library results the track readers act on, and codes both track readers give.
namespace mp4rd {
inline constexpr UInt32 kLibNoEditList = 0xB0002002;
inline constexpr UInt32 kLibMovieTimePastTrack = 0xB0002004;
inline constexpr UInt32 kLibMediaTimePastTrack = 0xB0002005;
inline constexpr UInt32 kLibInEmptyEdit = 0xB0002007;
inline constexpr UInt32 kLibNoSyncSample = 0xB0002008;
inline constexpr UInt32 kLibNoSuchSample = 0xB0002009;
inline constexpr UInt32 kTimeConversion = 0x54003004;
inline constexpr UInt32 k90kHz = 90000;
}  // namespace mp4rd
