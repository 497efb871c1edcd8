#include "mpr/codec/codec_mcmd.h"

#include <cstdio>
#include <cstring>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

bool is(const char* text, const char* keyword) { return MprUtil_StrCaseCmp(text, keyword) == 0; }

int illegal(int result = 1) {
    MonLib::PutStr(": Illegal argument(s).\r\n");
    return result;
}

int few() {
    MonLib::PutFewArgs();
    MonLib::PutCrLf();
    return 0;
}

// The shared buffers FILL and DUMP reach: keyword, titles and where the area comes from.
enum Source { kNone, kDecoder, kEncoder, kStillEncoder, kStillDecoder };
struct Buffer {
    const char* keyword;
    Source source;
    const char* fillTitle;  // null: FILL does not know it
    const char* dumpTitle;  // null: DUMP does not know it
};

const Buffer kBuffers[] = {
    {"DECVES", kDecoder, "*** Fill Decode Video ES Buffer ****", "*** Dump Decode Video ES Buffer ****"},
    {"DECAES", kDecoder, "*** Fill Decode Audio ES Buffer ****", "*** Dump Decode Audio ES Buffer ****"},
    {"DECVPI", kDecoder, "*** Fill Decode Video PI Table ****", "*** Dump Decode Video PI Table ****"},
    {"DECAPI", kDecoder, "*** Fill Decode Audio PI Table ****", "*** Dump Decode Audio PI Table ****"},
    {"DECVINFO", kDecoder, "*** Fill Decode Video Info. Table ****", "*** Dump Decode Video Info. Table ****"},
    {"DECAINFO", kDecoder, "*** Fill Decode Audio Info. Table ****", "*** Dump Decode Audio Info. Table ****"},
    {"DECSS", kNone, "", ""},
    {"ENCVES", kEncoder, "*** Fill Encode Video ES Buffer ****", "*** Dump Encode Video ES Buffer ****"},
    {"ENCAES", kEncoder, "*** Fill Encode Audio ES Buffer ****", "*** Dump Encode Audio ES Buffer ****"},
    {"ENCVINFO", kEncoder, "*** Fill Encode Video Info. Table ****", "*** Dump Encode Video Info. Table ****"},
    {"ENCAINFO", kEncoder, "*** Fill Encode Audio Info.Table ****", "*** Dump Encode Audio Info.Table ****"},
    {"ENCSS", kStillEncoder, "*** Fill Encode Still Stream Buffer ****", "*** Dump Encode Still Stream Buffer ****"},
    {"ENCSINFO", kStillEncoder, "*** Fill Encode Still Info. ****", nullptr},
    {"MDECHOST", kDecoder, nullptr, "*** Dump Decode Movie Host Status Area ****"},
    {"MDECAVCON", kDecoder, nullptr, "*** Dump Decode Movie AVcon Status Area ****"},
    {"SDECHOST", kStillDecoder, nullptr, "*** Dump Decode Still Host Status Area ****"},
    {"SDECAVCON", kStillDecoder, nullptr, "*** Dump Decode Still AVcon Status Area ****"},
    {"MENCHOST", kEncoder, nullptr, "*** Dump Encode Movie Host Status Area ****"},
    {"MENCAVCON", kEncoder, nullptr, "*** Dump Encode Movie AVcon Status Area ****"},
    {"SENCHOST", kStillEncoder, nullptr, "*** Dump Encode Still Host Status Area ****"},
    {"SENCAVCON", kStillEncoder, nullptr, "*** Dump Encode Still AVcon Status Area ****"},
};
constexpr UInt32 kDecStillStream = 6;
constexpr UInt32 kBufferNum = sizeof kBuffers / sizeof kBuffers[0];

// Start and extent of buffer n; false when its interface is not registered.
bool resolve(UInt32 n, UInt8** start, UInt32* extent) {
    *start = nullptr;
    *extent = 0;
    const MovieDecoderIf* dec = CodecMonLib::mp_movieDecoderIf;
    const MovieEncoderIf* enc = CodecMonLib::mp_movieEncoderIf;
    auto area = [&](const CodecAreaInfo& a, UInt32 unit) {
        *start = reinterpret_cast<UInt8*>(a.topAddress);
        *extent = a.size * unit;
    };
    switch (kBuffers[n].source) {
    case kDecoder: {
        if (dec == nullptr) return false;
        const MovieDecoderMemInfo& m = dec->GetMemInfo();
        const CodecAreaInfo* areas[] = {&m.videoEs, &m.audioEs, &m.videoPi, &m.audioPi, &m.videoInfo, &m.audioInfo};
        const UInt32 units[] = {1, 1, sizeof(VideoPiEntry), sizeof(AudioPiEntry), sizeof(CodecInfoEntry),
                                sizeof(CodecInfoEntry)};
        if (n <= 5) area(*areas[n], units[n]);
        else if (n == 13) area(m.hostStatus, 1);
        else area(m.decStatus, 1);
        return true;
    }
    case kEncoder: {
        if (enc == nullptr) return false;
        const MovieEncoderEnterParam& e = enc->GetEnterParam();
        if (n == 7) area(e.videoEs, 1);
        else if (n == 8) area(e.audioEs, 1);
        else if (n == 9) area(e.videoInfo, sizeof(EncVideoInfoEntry));
        else if (n == 10) area(e.audioInfo, sizeof(EncAudioInfoEntry));
        else if (n == 17) area(e.hostStatus, 1);
        else area(e.encStatus, 1);
        return true;
    }
    case kStillEncoder: {
        // The still encoder in slot [0] tells where its areas lie.
        const void* still = CodecMonLib::mp_stillEncoderIf[0];
        CodecMonLib::StillEncoderAreas areas = CodecMonLib::GetStillEncoderAreas();
        if (still == nullptr || areas == nullptr) return false;
        UInt32 buffer = n == 11   ? CodecMonLib::kStillStream
                        : n == 12 ? CodecMonLib::kStillInfoTable
                        : n == 19 ? CodecMonLib::kStillHostStatus
                                  : CodecMonLib::kStillEncoderStatus;
        areas(still, buffer, start, extent);
        return true;
    }
    default:
        return false;  // nothing in this system registers a still decoder
    }
}

// Resolves, checks and clamps as FILL and DUMP both do; false when nothing is to be done.
bool take_area(UInt32 n, bool fill, bool whole, UInt32 offset, UInt32* size, UInt8** start) {
    const char* title = fill ? kBuffers[n].fillTitle : kBuffers[n].dumpTitle;
    if (n == kDecStillStream) {
        MonLib::PutStr(fill ? "*** Unsupported Fill Decode Still Stream Buffer (Uunknown V-P Offset) ****\r\n"
                            : "*** Unsupported Dump Decode Still Stream Buffer (Uunknown V-P Offset) ****\r\n");
        return false;
    }
    UInt32 extent = 0;
    if (!resolve(n, start, &extent)) {
        CodecMonLib::PutNotPermitted();
        return false;
    }
    MonLib::PutStr(title);
    MonLib::PutCrLf();
    if (*start == nullptr) {
        MonLib::PutStr(": Start Address is Null.\r\n");
        return false;
    }
    if (whole) {
        *size = extent;
        return true;
    }
    if (offset >= extent) {
        MonLib::PutStr(": Offset is Too Large.\r\n");
        return false;
    }
    *start += offset;
    if (*size > extent - offset) *size = extent - offset;
    return true;
}

UInt32 find_buffer(const char* keyword, bool fill) {
    for (UInt32 n = 0; n < kBufferNum; ++n) {
        const char* title = fill ? kBuffers[n].fillTitle : kBuffers[n].dumpTitle;
        if (title != nullptr && is(keyword, kBuffers[n].keyword)) return n;
    }
    return kBufferNum;
}

struct DummyEventRow {
    const char* keyword;
    UInt32 factor;
};
const DummyEventRow kDummyEvents[] = {
    {"MENCOPEN", 0},  {"MENCSTART", 1},   {"MENCNEXTFRAME", 2}, {"MENCSTOP", 3},       {"MENCCLOSE", 4},
    {"CAMDATA", 5},   {"MENCERROR", 6},   {"THMENC", 8},        {"HIDETOSHOW", 9},     {"SHOWTOHIDE", 10},
    {"MDECOPEN", 11}, {"MDECSTART", 12},  {"MDECCHANGESPEED", 13}, {"MDECNEXTFRAME", 14}, {"MDECSTOP", 15},
    {"MDECCLOSE", 16}, {"VPI", 17},       {"STREAMEND", 18},    {"MDECERROR", 19},     {"SDECRESIZE", 20},
    {"ADECOPEN", 24}, {"ADECSTART", 25},  {"ADECCHANGE", 26},   {"ADECSTOP", 27},      {"ADECCLOSE", 28},
    {"FASTREC", 34},  {"ADECSTREAMEND", 37}, {"ADECERROR", 38}, {"HSOPEN", 40},        {"HSEXEC", 41},
    {"HSCLOSE", 42},  {"EFFECTOPEN", 52}, {"EFFECTCLOSE", 53},
};

struct ImitationRow {
    const char* keyword;
    const char* message;
};
const ImitationRow kImitations[CodecMonLib::kImitationNum] = {
    {"AUDIODEC", "Set Imitation Audio Decode"},
    {".THM", "Set Imitation Make .thm"},
    {"PHOTOMOVIE", "Set Imitation Make Photo-Movie"},
    {"BBCAPTURE", "Set Imitation Baseband Capture"},
};

}  // namespace

const MonCmdTbl CodecMcmd::m_cmdSubTableCodec[] = {
    {"VIEW", &CodecMcmd::View,
     "CODEC,\r\nMDEC, MDECENTER, MDECRUN, MDECCSP\r\nSDEC,\r\nMENC, MENCENTER, MENCRUN\r\nHSENTER, HSRUN\r\nSENC, "
     "SENCINIT\r\nDECVPI, DECAPI [{M, A}], DECVINFO, DECAINFO [{M, A}]\r\nENCVINFO, ENCAINFO\r\nENCSINFO"},
    {"LOG", &CodecMcmd::Log, "HELP {<min> <sec> <msec> <cat> <dat0> <dat1> <dat2> <dat3>, ID}, VIEW {ALL, <id>}"},
    {"DUMP", &CodecMcmd::Dump,
     "<Buffer> {ALL, {<offset (Hex)>} {<size (Dec)>}}\r\nBuffer:\r\nDECVES, DECAES, DECVINFO, DECVPI, DECAINFO, "
     "DECAPI,\r\nDECSS,\r\nENCVES, ENCAES, ENCVINFO, ENCAINFO,\r\nENCSS,\r\nMDECHOST, MDECAVCON, MENCHOST, "
     "MENCAVCON,\r\nSDECHOST, SDECAVCON, SENCHOST, SENCAVCON"},
    {"FILL", &CodecMcmd::Fill,
     "<Buffer> <data (Hex)> {ALL, {<offset (Hex)>} {<size (Dec)>}}\r\nBuffer:\r\nDECVES, DECAES, DECVINFO, DECVPI, "
     "DECAINFO, DECAPI,\r\nDECSS,\r\nENCVES, ENCAES, ENCVINFO, ENCAINFO,\r\nENCSS, ENCSINFO"},
    {"DEBUG", &CodecMcmd::Debug, "[{ALLON, ALLOFF, {IF, DRV, IFLIST, JDEC, DUMMYAV} {ON, OFF}}]"},
    {"IMITATION", &CodecMcmd::Imitation, "{{AUDIODEC, .THM, PHOTOMOVIE, BBCAPTURE } {ON, OFF}}"},
    {"DUMMYEVENT", &CodecMcmd::DummyEvent,
     "MENCOPEN, MENCSTART, MENCNEXTFRAME, MENCSTOP, MENCCLOSE, CAMDATA, MENCERROR, \r\nMDECOPEN, MDECSTART, "
     "MDECCHANGESPEED, MDECNEXTFRAME, FASTREC, MDECSTOP, MDECCLOSE, \r\nHIDETOSHOW, SHOWTOHIDE, VPI, STREAMEND, "
     "MDECERROR, \r\nSDECRESIZE, \r\nTHMENC, \r\nADECOPEN, ADECSTART, ADECSTOP, ADECCLOSE, ADECSTREAMEND, ADECERROR"},
    {"EEP", &CodecMcmd::Eep, ""},
    {nullptr, nullptr, nullptr},
};

void CodecMcmd::Init() {
    MonLib::AddCmd("CODEC", &CodecMcmd::Codec, "Codec Test Command");
    CodecMonLib::Init();
}

int CodecMcmd::Codec(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTableCodec, argc - 1, argv + 1); }

int CodecMcmd::View(long argc, char** argv) {
    if (argc < 2) return few();
    if (!CodecMonLib::View(argv[1], argc > 2 ? argv[2] : nullptr)) return illegal();
    return 1;
}

int CodecMcmd::Log(long argc, char** argv) {
    if (argc < 3) return few();
    if (is(argv[1], "HELP")) {
        if (is(argv[2], "ID")) {
            CodecMonLib::ShowCodecLogIds();
            return 1;
        }
        if (argc < 10) return few();
        UInt32 v[8];
        for (int i = 0; i < 8; ++i) v[i] = MprUtil_HexToInt(argv[2 + i]);
        CodecMonLib::TranslateLog(static_cast<UInt8>(v[0]), static_cast<UInt8>(v[1]), static_cast<UInt8>(v[2]),
                                  static_cast<UInt8>(v[3]), static_cast<UInt16>(v[4]), static_cast<UInt16>(v[5]),
                                  static_cast<UInt16>(v[6]), static_cast<UInt16>(v[7]));
        return 1;
    }
    if (is(argv[1], "VIEW")) {
        CodecMonLib::ViewCodecLog(is(argv[2], "ALL") ? 2 : MprUtil_HexToInt(argv[2]));
        return 1;
    }
    return illegal();
}

int CodecMcmd::Fill(long argc, char** argv) {
    if (argc < 4) return few();
    bool whole = is(argv[3], "ALL");
    if (!whole && argc == 4) return few();
    auto value = static_cast<UInt8>(MprUtil_HexToInt(argv[2]));
    UInt32 offset = whole ? 0 : MprUtil_HexToInt(argv[3]);
    UInt32 size = whole ? 0 : MprUtil_DecToInt(argv[4]);
    UInt32 n = find_buffer(argv[1], true);
    if (n == kBufferNum) return illegal();
    UInt8* start = nullptr;
    if (!take_area(n, true, whole, offset, &size, &start)) return 1;
    char line[128];
    std::snprintf(line, sizeof line, "\r\n*** Fill [ Data : %02Xh, Start Address : %08Xh, Size : %u ( %08Xh ) Byte ] ***\r\n",
                  value, static_cast<UInt32>(reinterpret_cast<uintptr_t>(start)), size, size);
    MonLib::PutStr(line);
    std::memset(start, value, size);
    MonLib::PutStr("*** Complete ***\r\n\r\n");
    return 1;
}

int CodecMcmd::Dump(long argc, char** argv) {
    if (argc < 3) return few();
    bool whole = is(argv[2], "ALL");
    if (!whole && argc == 3) return few();
    UInt32 offset = whole ? 0 : MprUtil_HexToInt(argv[2]);
    UInt32 size = whole ? 0 : MprUtil_DecToInt(argv[3]);
    UInt32 n = find_buffer(argv[1], false);
    if (n == kBufferNum) return illegal();
    UInt8* start = nullptr;
    if (take_area(n, false, whole, offset, &size, &start)) {
        CodecMonLib::DumpMemory(start, size, false, true);
        MonLib::PutCrLf();
    }
    MonLib::PutCrLf();
    return 1;
}

int CodecMcmd::Debug(long argc, char** argv) {
    if (argc <= 1) {
        CodecMonLib::ShowDebugFlags();
        return 1;
    }
    if (argc == 2) {
        bool on = is(argv[1], "ALLON");
        if (!on && !is(argv[1], "ALLOFF")) return illegal();
        for (UInt32 i = 0; i < CodecMonLib::kInterfaceNum; ++i) CodecMonLib::SetDebugFlag(i, on ? 1 : 0);
        CodecMonLib::SetIfListFlag(on ? 1 : 0);
        return 1;
    }
    UInt32 value = 0;
    if (is(argv[2], "ON")) value = 1;
    else if (!is(argv[2], "OFF")) return illegal();
    if (is(argv[1], "IF")) {
        for (UInt32 i = 0; i <= 3; ++i) CodecMonLib::SetDebugFlag(i, value);
    } else if (is(argv[1], "IFLIST")) {
        CodecMonLib::SetIfListFlag(value);
    } else if (is(argv[1], "DRV")) {
        CodecMonLib::SetDebugFlag(CodecMonLib::kDriver, value);
    } else if (is(argv[1], "DUMMYAV")) {
        CodecMonLib::SetDebugFlag(CodecMonLib::kDummyAv, value);
    } else {
        return illegal();
    }
    return 1;
}

int CodecMcmd::Imitation(long argc, char** argv) {
    if (argc <= 1) {
        CodecMonLib::ShowImitation();
        return 1;
    }
    if (argc == 2) return few();
    for (UInt32 i = 0; i < CodecMonLib::kImitationNum; ++i) {
        if (!is(argv[1], kImitations[i].keyword)) continue;
        MonLib::PutStr(kImitations[i].message);
        if (is(argv[2], "ON")) {
            MonLib::PutStr(" On\r\n");
            CodecMonLib::m_imitation[i] = 1;
            return 1;
        }
        if (is(argv[2], "OFF")) {
            MonLib::PutStr(" Off\r\n");
            CodecMonLib::m_imitation[i] = 0;
            return 1;
        }
        MonLib::PutCrLf();
        return illegal(0);
    }
    return illegal(0);
}

int CodecMcmd::DummyEvent(long argc, char** argv) {
    if (argc < 2) return few();
    UInt32 word = argc > 2 ? MprUtil_HexToInt(argv[2]) : 0;
    for (const DummyEventRow& row : kDummyEvents) {
        if (is(argv[1], row.keyword)) {
            CodecDrv::SignalHandler(row.factor, word);
            return 1;
        }
    }
    return few();
}

int CodecMcmd::Eep(long, char**) {
    CodecMonLib::LoadFilterFlags();
    return 1;
}
