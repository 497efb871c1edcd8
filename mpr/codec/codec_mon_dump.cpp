// The codec monitor's dumps: parameter blocks, status areas and shared tables of the codec
// interface objects the monitor knows, for "CODEC VIEW" and for the interfaces' own calls
// while the COMMAND filter is on. They only read, without locks: a dump is a snapshot that
// may be torn while the codec and the filters write.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "mpr/codec/codec_mon_lib.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/utils/mpr_util_str.h"

namespace {

void put(const char* text) { MonLib::PutStr(text); }

void putf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void putf(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    MonLib::PutStr(line);
}

void title(const char* text) {
    put("\r\n");
    put(text);
    put("\r\n\r\n");
}
void end() { put("\r\n"); }

void undefined(UInt32 value) { putf("Undefined ( %08Xh )", value); }

// A value's name from a table indexed by value, else the undefined form.
void name_of(const char* const* names, UInt32 count, UInt32 value) {
    if (value < count && names[value] != nullptr) put(names[value]);
    else undefined(value);
}

struct Named {
    UInt32 value;
    const char* name;
};
const char* find(const Named* names, size_t count, UInt32 value) {
    for (size_t i = 0; i < count; ++i) {
        if (names[i].value == value) return names[i].name;
    }
    return nullptr;
}
void named(const Named* names, size_t count, UInt32 value) {
    const char* name = find(names, count, value);
    if (name != nullptr) put(name);
    else undefined(value);
}
#define NAMED(table, value) named(table, sizeof table / sizeof table[0], value)

const char* const kDecoderStatus[] = {"Off",
                                      "Wait Enter Complete",
                                      "Wait Exit Complete",
                                      "Stop",
                                      "Wait Run Complete",
                                      "Wait Stop Complete",
                                      "Decoding",
                                      "Wait Change-Speed Complete",
                                      "Wait Next-Frame Complete",
                                      "Wait Next-thumbnai Complete"};
const char* const kEncoderStatus[] = {"Off",
                                      "Wait Enter Complete",
                                      "Wait Exit Complete",
                                      "Stop",
                                      "Wait Run Complete",
                                      "Wait Stop Complete",
                                      "Encoding",
                                      "Wait Next Photo-Movie Complete",
                                      "Fast-Rec Completed",
                                      "Wait Fast-Rec Complete"};
const Named kPiTypes[] = {{0, "MPEG-1    "}, {1, "MPEG-2    "}, {2, "MPEG-4    "}, {3, "AVC       "},
                          {4, "AVC BSF   "}, {5, "Dolby AC-3"}, {6, "Linear PCM"}, {7, "HDMV-LPCM "},
                          {11, "AAC       "}, {12, "MPEG-2 L3 "}, {13, "MPEG-1 L3 "}, {14, "WMA       "},
                          {15, "ATRAC     "}, {16, "Dummy     "}, {17, "---TERM---"}, {18, "##Error## "},
                          {19, "==ReSync=="}, {20, "MPEG-1 L1 "}, {21, "MPEG-1 L2 "}};
const char* const kInfoTypes[] = {"Stream     ", "AVC SPS/PPS", "MPEG-4 DSI ", "--- PI --- ", "## Error ##"};
const char* const kStampKinds[] = {"reserved", "reserved", "PTS     ", "PTS/DTS "};
const char* const kUnitTypes[] = {"IDR-picture", "I-picture  ", "P-picture  ", "B-picture  ",
                                  "AVC SPS/PPS", "Audio      ", "MPEG-4 DSI ", "---Term--- "};
const Named kVideoCodecs[] = {{0, "MPEG-1   "}, {1, "MPEG-2   "}, {2, "MPEG-4   "},
                              {3, "AVC      "}, {4, "AVC (BSF)"}, {254, "Unknown  "}};
const Named kAudioCodecs[] = {{0, "Dolby AC-3"}, {1, "Linear PCM"}, {2, "AAC 24kHz "}, {3, "AAC 48kHz "},
                              {254, "Unknown   "}};
const Named kAspects[] = {{0, "4:3  "}, {1, "16:9 "}, {3, "Other"}};
const char* const kDispModes[] = {"Both       ", "O.Pan-scan ", "O.Letterbox"};
const char* const kStrm[] = {"Full ", "I/IDR"};
const Named kEp[] = {{0, "1"}, {1, "2"}, {3, "4"}};
const char* const kTvSystems[] = {"NTSC", "PAL "};
const char* const kPictureTypes[] = {"Interlace", "Progressive"};
const char* const kFastRec[] = {"Off (Normal)", "On (only Video)", "On (with Audio)"};
const Named kQualities[] = {{16, "HQ"}, {17, "SP"}, {18, "LP"}, {19, "HQ+"}, {20, "XP"}};
const char* const kSyncStill[] = {"None", "Movie-Thumbnail", "Motion-Thumbnail"};
const char* const kDecodeTypes[] = {"Full-Frame", "Skip-Frame"};
const char* const kDirections[] = {"Forward", "Backward"};

const char* flag(UInt32 value) { return value != 0 ? "True " : "False"; }

// Effect PI names.
const Named kEffectTypes[] = {{0, "NORMAL           "},  {0x10, "SEPIA            "},  {0x80, "FADE             "},
                              {0x100, "SLIDE_IN         "}, {0x200, "SLIDE_OUT        "}, {0x800, "OVER_LAP         "},
                              {0x1000, "MAP_WIPE         "}, {0x1010, "MAP_WIPE_FADE_IN "},
                              {0x1020, "MAP_WIPE_FADE_OUT"}, {0x1100, "ZOOM_IN_MAP_WIPE "},
                              {0x1200, "ZOOM_OUT_MAP_WIPE"}};
const Named kSlides[] = {{0, "TOP       "}, {2, "RIGHT     "}, {4, "BOTTOM    "}, {6, "LEFT      "}};
const Named kFades[] = {{0, "BLACK_FADE_OUT       "}, {1, "BLACK_FADE_IN        "}, {2, "WHITE_FADE_OUT       "},
                        {3, "WHITE_FADE_IN        "}, {4, "BLACK_FADE_OUT_AUDIO "}, {6, "WHITE_FADE_OUT_AUDIO "}};
const Named kPatterns[] = {
    {1, "BLIND_H             "},  {2, "BLIND_V             "},  {3, "BOX_IN              "},
    {4, "BOX_OUT             "},  {5, "CHECKER_H           "},  {6, "CHECKER_V           "},
    {9, "RANDOM_STRIPE       "},  {10, "DISSOLVE            "}, {13, "STRIP_UP            "},
    {14, "STRIP_DOWN          "}, {17, "CIRCLE_WIPE_OUT     "}, {18, "CIRCLE_WIPE_IN      "},
    {32, "DOOR                "}, {33, "BLIND_1             "}, {34, "BLIND_2             "},
    {35, "BLIND_3             "}, {36, "CIRCLE              "}, {37, "WIPE                "},
    {38, "WIPE_REVERSE        "}, {39, "BOX_WIPE            "}, {41, "TWIN_WIPE_2         "},
    {42, "TWIN_WIPE_2_REVERSE "}, {43, "TWIN_WIPE_4         "}, {44, "TWIN_WIPE_4_REVERSE "},
    {45, "RANDOM_BLOCK        "}, {46, "PAGE_TURN           "}, {47, "MIRROR              "}};
const Named kSwitches[] = {{0, "OFF       "}, {1, "ON        "}};
const Named kPictures[] = {{0, "FORWARD_PICTURE "}, {1, "BLACK_PICTURE   "}, {2, "BLACK_PICTURE   "}};
const Named kFadeOuts[] = {{0, "NON_FADE_OUT"},           {1, "H_BLACK_FADE_OUT"},        {2, "H_WHITE_FADE_OUT"},
                           {3, "BLACK_FADE_OUT_MONOTONE"}, {4, "WHITE_FADE_OUT_MONOTONE"}, {5, "BLACK_FADE_OUT_SEPIA"},
                           {6, "WHITE_FADE_OUT_SEPIA"}};
const Named kFadeIns[] = {{0, "NON_FADE_IN           "}, {1, "F_BLACK_FADE_IN       "},
                          {2, "F_WHITE_FADE_IN       "}, {3, "BLACK_FADE_IN_MONOTONE"},
                          {4, "WHITE_FADE_IN_MONOTONE"}, {5, "BLACK_FADE_IN_SEPIA   "},
                          {6, "WHITE_FADE_IN_SEPIA   "}};
// A name, or the table's own undefined text.
void named_or(const Named* names, size_t count, UInt32 value, const char* other) {
    const char* name = find(names, count, value);
    put(name != nullptr ? name : other);
}
#define NAMED_OR(table, value, other) named_or(table, sizeof table / sizeof table[0], value, other)

bool set(const CodecAreaInfo& area) { return area.topAddress != 0 && area.size != 0; }

// An internal buffer position: its address, physical address and distance from the top.
void put_position(uintptr_t position, const CodecAreaInfo& area) {
    putf("%08Xh ( Physical : %08Xh ) ( from Top : %08Xh )", static_cast<UInt32>(position), area.Physical(position),
         static_cast<UInt32>(position - area.topAddress));
}

// Table rows: bold every other row, blinking at an index, the markers and the row number.
// Decode tables mark the host's write index "W" then the codec's read index "R"; encode
// tables the host's read index "R" then the codec's write index "W".
void row_start(UInt32 i, bool decode, UInt32 first, UInt32 second) {
    if (i % 2 == 0) put("\x1b[01m");
    if (i == first || i == second) put("\x1b[05m");
    if (decode) {
        put(i == first ? "W" : "_");
        put(i == second ? "R " : "_ ");
    } else {
        put(i == first ? "R" : "_");
        put(i == second ? "W " : "_ ");
    }
    putf("%3u ", i);
}
void row_end() {
    put("\r\n");
    put("\x1b[m");
}
void heading(const char* text) {
    put("\r\n");
    put(text);
    put("\r\n");
    for (size_t k = 0; k < std::strlen(text); ++k) MonLib::PutChar('-');
    put("\r\n");
}
void index_line(const char* label, UInt32 value) {
    put(label);
    MonLib::PutDec(value);
    put("\r\n");
}

template <typename T>
const T* at(const CodecAreaInfo& area) {
    return reinterpret_cast<const T*>(area.topAddress);
}

}  // namespace

// ---- movie decoder ---------------------------------------------------------------------------

namespace {

const MovieDecoderIf* decoder() { return CodecMonLib::mp_movieDecoderIf; }
const MovieEncoderIf* encoder() { return CodecMonLib::mp_movieEncoderIf; }

// The time flag and, when it is set, the five times.
void pi_times(bool timed, const UInt32* times, UInt32 count) {
    put(flag(timed ? 1 : 0));
    for (UInt32 k = 0; k < count; ++k) {
        if (timed) putf(" %08X", times[k]);
        else put(" xxxxxxxxx");
    }
}

}  // namespace

void CodecMonLib::DumpMovieDecoderEnter() {
    const MovieDecoderIf* d = decoder();
    if (d == nullptr) {
        PutNotPermitted();
        return;
    }
    const MovieDecoderMemInfo& m = d->m_mem;
    title("*** Movie Decoder Initial Memory Info & Enter Parameters ***");
    put("+ Video\r\n| + P.I. Table Area\r\n");
    PutTableArea(m.videoPi, sizeof(VideoPiEntry), "| ");
    put("| + Info. Table Area\r\n");
    PutTableArea(m.videoInfo, sizeof(CodecInfoEntry), "| ");
    put("| + ES Buffer Area\r\n");
    PutArea(m.videoEs, "| ");
    put("| |   + BIF Buffer Area\r\n");
    putf("| |   | + Top Address  : %08Xh ( Physical : %08Xh )\r\n", static_cast<UInt32>(d->m_bif.topAddress),
         d->m_bif.PhysicalTop());
    putf("| |   | + Size         : %08Xh ( %u )\r\n", d->m_bif.size, d->m_bif.size);
    put("+ Audio\r\n| + P.I. Table Area\r\n");
    PutTableArea(m.audioPi, sizeof(AudioPiEntry), "| ");
    put("| + Info. Table Area\r\n");
    PutTableArea(m.audioInfo, sizeof(CodecInfoEntry), "| ");
    put("| + ES Buffer Area\r\n");
    PutArea(m.audioEs, "| ");
    put("+ Host Status Area\r\n");
    PutArea(m.hostStatus, "");
    put("+ Decoder Status Area\r\n");
    PutArea(m.decStatus, "");
    putf("+ V-Mute Color\r\n| + Y  : %02Xh\r\n| + Cb : %02Xh\r\n| + Cr : %02Xh\r\n", d->m_enter[0], d->m_enter[1],
         d->m_enter[2]);
    put("+ Video Ctrl\r\n");
    PutTableArea(m.videoCtrl, sizeof(VideoCtrlEntry), "");
    end();
}

void CodecMonLib::DumpMovieDecoderRun() {
    const MovieDecoderIf* d = decoder();
    if (d == nullptr) {
        PutNotPermitted();
        return;
    }
    const MovieDecoderRunParam& r = d->m_runParam;
    title("*** Movie Decoder Run Parameters ***");
    put("+ Video Decode Type    : ");
    name_of(kDecodeTypes, 2, r.videoDecodeType);
    put("\r\n+ Play Direction       : ");
    name_of(kDirections, 2, r.playDirection);
    put("\r\n+ Play Speed           : ");
    PutPlaySpeed(r.playSpeedM, r.playSpeedN);
    put("\r\n+ EffectPiContinue     : ");
    put(r.effectPiContinue == 0 ? "Initialize" : "Continue");
    put("\r\n+ Start Threshold      : ");
    MonLib::PutDec(r.startThreshold);
    put("\r\n+ Need Error Stop      : ");
    put(flag(r.needErrorStop & 0xFF));
    put("\r\n");
    end();
}

void CodecMonLib::DumpMovieDecoderChangeSpeed() {
    const MovieDecoderIf* d = decoder();
    if (d == nullptr) {
        PutNotPermitted();
        return;
    }
    title("*** Movie Decoder Change Speed Parameters ***");
    put("+ Play Speed           : ");
    PutPlaySpeed(d->m_speedM, d->m_speedN);
    put("\r\n");
    end();
}

void CodecMonLib::DumpMovieDecoderEffect() {
    const MovieDecoderIf* d = decoder();
    if (d == nullptr) {
        PutNotPermitted();
        return;
    }
    title("*** Effect Parameters ***");
    put("+ Info. Table Area\r\n");
    PutTableArea(d->m_effect.piTable, sizeof(EffectPiEntry), "");
    put("+ Host Status Area\r\n");
    PutArea(d->m_effect.hostStatus, "");
    put("+ Decoder Status Area\r\n");
    PutArea(d->m_effect.decoderStatus, "");
    end();
}

void CodecMonLib::DumpMovieDecoderPicSize(UInt32 hSize, UInt32 vSize, UInt32 frameRate, UInt32 progressive) {
    title("*** Movie Decoder Set Pic Size Parameters ***");
    putf("+ hSize         : %08X\r\n+ vSize         : %08X\r\n+ framerate     : %08X\r\n", hSize, vSize, frameRate);
    putf("+ b_isProgressive : %s\r\n", flag(progressive));
    end();
}

// ---- movie encoder ---------------------------------------------------------------------------

void CodecMonLib::DumpMovieEncoderEnter() {
    const MovieEncoderIf* e = encoder();
    if (e == nullptr) {
        PutNotPermitted();
        return;
    }
    const MovieEncoderEnterParam& p = e->m_enter;
    title("*** Movie Encoder Enter Parameters ***");
    put("+ Video\r\n| + Info. Table Area\r\n");
    PutTableArea(p.videoInfo, sizeof(EncVideoInfoEntry), "| ");
    put("| + ES Buffer Area\r\n");
    PutArea(p.videoEs, "| ");
    put("+ Audio\r\n| + Info. Table Area\r\n");
    PutTableArea(p.audioInfo, sizeof(EncAudioInfoEntry), "| ");
    put("| + ES Buffer Area\r\n");
    PutArea(p.audioEs, "| ");
    put("+ Host Status Area\r\n");
    PutArea(p.hostStatus, "");
    put("+ Encoder Status Area\r\n");
    PutArea(p.encStatus, "");
    end();
}

namespace {

void face_area(const char* label, const CodecAreaInfo& area) {
    put(label);
    putf("\r\n| + topAddress            : %08Xh\r\n| + size                  : %08Xh ( %u )\r\n", 
         static_cast<UInt32>(area.topAddress), area.size, area.size);
    putf("| + virtualPhysicalOffset : %08Xh ( ", static_cast<UInt32>(area.virtualPhysicalOffset));
    CodecMonLib::PutSigned64(area.virtualPhysicalOffset);
    put(" )\r\n");
}

}  // namespace

void CodecMonLib::DumpMovieEncoderRun() {
    const MovieEncoderIf* e = encoder();
    if (e == nullptr) {
        PutNotPermitted();
        return;
    }
    const MovieEncoderRunParam& r = e->m_run;
    title("*** Movie Encoder Run Parameters ***");
    put("+ Video Codec          : ");
    NAMED(kVideoCodecs, r.videoCodec);
    putf("\r\n+ Picture Resolution   : %u x %u\r\n", r.hSize, r.vSize);
    put("+ Aspect Ratio         : ");
    NAMED(kAspects, r.aspectRatio);
    put("\r\n+ Picture Type         : ");
    name_of(kPictureTypes, 2, r.pictureType);
    put("\r\n+ TV System            : ");
    name_of(kTvSystems, 2, r.tvSystem);
    putf("\r\n+ Sequence End Code    : %s\r\n", flag(r.sequenceEndCode));
    putf("+ line21 Recording     : %s\r\n", flag(r.line21));
    put("+ Movie / Photo-Movie  : ");
    put(r.photoMovie != 0 ? "Photo-" "Movie" : "Movie");
    put("\r\n+ Movie Info.\r\n| + Fast Recording     : ");
    name_of(kFastRec, 3, r.fastRecording);
    put("\r\n| + Audio Codec        : ");
    NAMED(kAudioCodecs, r.audioCodec);
    putf("\r\n| + Audio Channel Num. : %u\r\n", r.audioChannels);
    put("| + Picture Quality    : ");
    NAMED(kQualities, r.pictureQuality);
    put("\r\n| + Sync Still         : ");
    name_of(kSyncStill, 3, r.syncStill);
    put("\r\n| + Sync Still Info.\r\n");
    putf("| | + Main JPEG        : %s\r\n| | + Main JPEG Size   : %u x %u\r\n", flag(r.mainJpeg), r.mainJpegHSize,
         r.mainJpegVSize);
    putf("| | + Main JPEG Target : %u\r\n| | + VGA JPEG         : %s\r\n", r.mainJpegSize, flag(r.vgaJpeg));
    putf("| | + VGA JPEG Target  : %u\r\n| | + VGA YUV          : %s\r\n", r.vgaJpegSize, flag(r.vgaYuv));
    putf("| + Seamless Recording : %s\r\n", flag(r.seamless));
    if (r.seamless != 0) {
        putf("| + Seamless Info.\r\n| | + Video Start PTS  : %08Xh\r\n| | + Audio Start PTS  : %08Xh\r\n",
             r.videoStartPts, r.audioStartPts);
        putf("| | + VBV-Buffer       : %08Xh\r\n| | + VBR Info. G      : %08Xh\r\n| | + VBR Info. T      : %08Xh\r\n",
             r.vbvBuffer, r.vbrInfoG, r.vbrInfoT);
    }
    putf("+ Photo-Movie Info.\r\n| + Target ES Size     : %u\r\n", r.photoMovieEsSize);
    face_area("+ faceStatusAreaInfo.", r.faceStatus);
    face_area("+ faceDataAreaInfo. ", r.faceData);
    end();
}

void CodecMonLib::DumpMovieEncoderFace() {
    const MovieEncoderIf* e = encoder();
    if (e == nullptr) {
        PutNotPermitted();
        return;
    }
    const MovieEncoderFaceParam& f = e->m_face;
    title("*** Movie Encoder Face Parameters ***");
    putf("+ Face Info\r\n| + Face Rec              : %s\r\n", flag(f.faceRec));
    putf("| + Max Face Num [APP]    : %u\r\n| + Max Face Num [AVCon]  : %u\r\n| + Max Face Num [1Frame] : %u\r\n",
         f.maxFaceNumApp, f.maxFaceNumAvcon, f.maxFaceNum1Frame);
    put("| + Face Status Area\r\n");
    PutArea(f.faceStatus, "| ");
    put("| + Face Data Area\r\n");
    PutArea(f.faceData, "| ");
    end();
}

// ---- "VIEW" ----------------------------------------------------------------------------------

bool CodecMonLib::View(const char* keyword, const char* argument) {
    auto is = [keyword](const char* name) { return MprUtil_StrCaseCmp(keyword, name) == 0; };
    const MovieDecoderIf* d = decoder();
    const MovieEncoderIf* e = encoder();

    if (is("CODEC")) {
        ViewCodec();
        return true;
    }
    if (is("MDECENTER")) {
        DumpMovieDecoderEnter();
        return true;
    }
    if (is("MDECRUN")) {
        DumpMovieDecoderRun();
        return true;
    }
    if (is("MDECCSP")) {
        DumpMovieDecoderChangeSpeed();
        return true;
    }
    if (is("MENCENTER")) {
        DumpMovieEncoderEnter();
        return true;
    }
    if (is("MENCRUN")) {
        DumpMovieEncoderRun();
        return true;
    }
    if (is("MDEC")) {
        if (d == nullptr || !set(d->m_mem.hostStatus)) {
            PutNotPermitted();
            return true;
        }
        const MovieDecoderHostStatus* host = d->Host();
        const MovieDecoderStatus* status = d->mp_status;
        title("*** Movie Decoder Status ***");
        put("+ Status               : ");
        name_of(kDecoderStatus, 10, d->m_filterState);
        put("\r\n+ Host\r\n| + Write Pointer\r\n");
        putf("| | + Video P.I.       : %u\r\n| | + Video Info.      : %u\r\n| | + Video ES (Internal) : ",
             host->videoPiWrite, host->videoInfoWrite);
        put_position(d->m_videoEs.write, d->m_mem.videoEs);
        putf("\r\n| | + Audio P.I.       : %u\r\n| | + Audio Info.      : %u\r\n| | + Audio ES (Internal) : ",
             host->audioPiWrite, host->audioInfoWrite);
        put_position(d->m_audioEs.write, d->m_mem.audioEs);
        put("\r\n+ Decoder\r\n| + Read Pointer\r\n");
        putf("| | + Video P.I.       : %u\r\n| | + Video Info.      : %u\r\n| | + Video ES (Internal) : ",
             status->videoPiRead, status->videoInfoRead);
        put_position(d->m_videoEs.consumed, d->m_mem.videoEs);
        putf("\r\n| | + Audio P.I.       : %u\r\n| | + Audio Info.      : %u\r\n| | + Audio ES (Internal) : ",
             status->audioPiRead, status->audioInfoRead);
        put_position(d->m_audioEs.consumed, d->m_mem.audioEs);
        putf("\r\n| + Frame Counter      : %u\r\n", status->videoFrameCounter);
        putf("+ Debug Information\r\n  + V.Info. Set Num.   : %u\r\n  + A.Info. Set Num.   : %u\r\n", d->m_videoInfoWritten,
             d->m_audioInfoWritten);
        putf("  + V.PI Consumed Num. : %u\r\n", d->m_videoPiConsumed);
        end();
        return true;
    }
    if (is("MENC")) {
        if (e == nullptr || !set(e->m_enter.hostStatus)) {
            PutNotPermitted();
            return true;
        }
        const MovieEncoderHostStatus* host = e->Host();
        const MovieEncoderStatus* status = e->mp_status;
        title("*** Movie Encoder Status ***");
        put("+ Status               : ");
        name_of(kEncoderStatus, 10, e->m_filterState);
        put("\r\n+ Host\r\n| + Read Pointer\r\n");
        putf("| | + Video Info.      : %u\r\n| | + Video ES (Internal) : ", host->videoInfoRead);
        put_position(e->m_videoEs.read, e->m_enter.videoEs);
        putf("\r\n| | + Audio Info.      : %u\r\n| | + Audio ES (Internal) : ", host->audioInfoRead);
        put_position(e->m_audioEs.read, e->m_enter.audioEs);
        put("\r\n+ Encoder\r\n  + Write Pointer\r\n");
        putf("  | + Video Info.      : %u\r\n  | + Video ES (Internal) : ", status->videoInfoWrite);
        put_position(e->m_videoEs.produced, e->m_enter.videoEs);
        putf("\r\n  | + Audio Info.      : %u\r\n  | + Audio ES (Internal) : ", status->audioInfoWrite);
        put_position(e->m_audioEs.produced, e->m_enter.audioEs);
        putf("\r\n  + Frame Counter      : %u\r\n", status->videoFrameCounter);
        put("  + Camera Info.       : ");
        for (UInt32 i = 0; i < kCameraInfoSize; ++i) {
            if (i != 0 && i % 48 == 0) put("\r\n                         ");
            else if (i != 0 && i % 4 == 0) put(" ");
            putf("%02X", status->cameraInfo[i]);
        }
        put("\r\n");
        end();
        return true;
    }
    if (is("DECVPI") || is("DECAPI") || is("DECVINFO") || is("DECAINFO")) {
        const bool pi = is("DECVPI") || is("DECAPI");
        const bool video = is("DECVPI") || is("DECVINFO");
        if (!video && argument != nullptr) {
            if (MprUtil_StrCaseCmp(argument, "A") == 0) {
                PutNotPermitted();  // the audio decoder: nothing registers one
                return true;
            }
            if (MprUtil_StrCaseCmp(argument, "M") != 0) {
                put(": Illegal argument(s).\r\n");
                return true;
            }
        }
        const CodecAreaInfo* table = nullptr;
        if (d != nullptr) table = pi ? (video ? &d->m_mem.videoPi : &d->m_mem.audioPi)
                                     : (video ? &d->m_mem.videoInfo : &d->m_mem.audioInfo);
        if (table == nullptr || !set(*table) || !set(d->m_mem.hostStatus)) {
            PutNotPermitted();
            return true;
        }
        const MovieDecoderHostStatus* host = d->Host();
        const MovieDecoderStatus* status = d->mp_status;
        UInt32 write = 0, read = 0;
        if (pi) {
            write = video ? host->videoPiWrite : host->audioPiWrite;
            read = video ? status->videoPiRead : status->audioPiRead;
        } else {
            write = video ? host->videoInfoWrite : host->audioInfoWrite;
            read = video ? status->videoInfoRead : status->audioInfoRead;
        }
        title(pi ? (video ? "*** Decode Video Presentation Info. Table ***" : "*** Decode Audio Presentation Info. Table ***")
                 : (video ? "*** Decode Video Info. Table ***" : "*** Decode Audio Info. Table ***"));
        index_line("Host Write Index Pointer   : ", write);
        index_line("Decoder Read Index Pointer : ", read);
        if (pi) index_line("Consumed Event Num.        : ", d->m_videoPiConsumed);
        if (pi && video) {
            heading("Pt Idx Type       TM    SPTM31..0 EPTM31..0 DecE31..0 DspS31..0 DspE31..0 DisC Framerate  HD "
                    "MV Asp.  Disp. Mode  l21 Strm  E P");
        } else if (pi) {
            heading("Pt Idx Type       TM    SPTM31..0 EPTM31..0 DecE31..0 DspS31..0 DspE31..0");
        } else if (video) {
            heading("Pt Idx Type        AU-Length EntPt ANm xTS      PTS31..0   DTS31..0");
        } else {
            heading("Pt Idx Type        AU-Length ANm xTS      PTS31..0   LPCM Private Data");
        }
        for (UInt32 i = 0; i < table->size; ++i) {
            row_start(i, true, write, read);
            if (pi && video) {
                const VideoPiEntry& v = at<VideoPiEntry>(*table)[i];
                NAMED(kPiTypes, v.type);
                put(" ");
                const UInt32 times[] = {v.startPtm, v.endPtm, v.lastFrameEndPtm, v.dispStartPtm, v.dispEndPtm};
                pi_times((v.unitFlag & 1) != 0, times, 5);
                if (v.type <= 4) {
                    putf(" %s ", flag(v.flags24 & 1));
                    putf(" %5u/%-4u", v.timeScale, v.frameDuration);
                    putf(" %s %s ", flag(v.flags24 & 2), flag(v.flags24 & 4));
                    NAMED(kAspects, v.aspect & 3u);
                    put(" ");
                    name_of(kDispModes, 3, (v.aspect >> 2) & 3u);
                    putf(" %s ", flag(v.line21 & 3));
                    name_of(kStrm, 2, v.iPictureOnly);
                    put(" ");
                    NAMED(kEp, v.byte27 & 3u);
                    put(" ");
                    NAMED(kEp, (v.byte27 >> 2) & 3u);
                }
            } else if (pi) {
                const AudioPiEntry& a = at<AudioPiEntry>(*table)[i];
                NAMED(kPiTypes, a.type);
                put(" ");
                const UInt32 times[] = {a.startPtm, a.endPtm, a.zero[0], a.zero[1], a.zero[2]};
                pi_times((a.unitFlag & 1) != 0, times, 5);
            } else {
                // Word 0 of an info entry: bit 0 entry point, bits 15-8 access units, bits 17-16
                // the time-stamp kind; words 1 and 2 the PTS and DTS (audio: the LPCM data).
                const CodecInfoEntry& c = at<CodecInfoEntry>(*table)[i];
                name_of(kInfoTypes, 5, c.type);
                putf(" %08X  ", c.length);
                if (video) putf("%s ", flag(c.word[0] & 1));
                putf("%3u ", (c.word[0] >> 8) & 0xFF);
                name_of(kStampKinds, 4, (c.word[0] >> 16) & 3);
                putf(" %08X   %08X", c.word[1], c.word[2]);
            }
            row_end();
        }
        end();
        return true;
    }
    if (is("ENCVINFO") || is("ENCAINFO")) {
        const bool video = is("ENCVINFO");
        const CodecAreaInfo* table = e != nullptr ? (video ? &e->m_enter.videoInfo : &e->m_enter.audioInfo) : nullptr;
        if (table == nullptr || !set(*table) || !set(e->m_enter.hostStatus) || !set(e->m_enter.encStatus)) {
            PutNotPermitted();
            return true;
        }
        const MovieEncoderHostStatus* host = e->Host();
        const auto* status = at<MovieEncoderStatus>(e->m_enter.encStatus);
        const UInt32 read = video ? host->videoInfoRead : host->audioInfoRead;
        const UInt32 write = video ? status->videoInfoWrite : status->audioInfoWrite;
        title(video ? "*** Movie Encode Video Info. Table ***" : "*** Movie Encode Audio Info. Table ***");
        index_line("Host Read Index Pointer     : ", read);
        index_line("Encoder Write Index Pointer : ", write);
        heading(video ? "Pt Idx Type        Unit  AU-Length PD PTS31..0   DTS31..0   InputBuf  VBR[G]    VBR[T]    SI PI  "
                        "SPS-Num.  PPS-Num.  SPS-Leng. PPS-Leng."
                      : "Pt Idx Type        AU-Length PTS31..0");
        for (UInt32 i = 0; i < table->size; ++i) {
            row_start(i, false, read, write);
            if (video) {
                const EncVideoInfoEntry& v = at<EncVideoInfoEntry>(*table)[i];
                name_of(kUnitTypes, 8, v.type);
                putf(" %s%08X  %02X %08X   %08X   %08X  %08X  %08X  %02X %02X  %04X      %04X      %04X      %04X",
                     v.byte1 == 0 ? "Frame " : "Field ", v.length, v.padding, v.word[0], v.word[1], v.word[2],
                     v.word[3], v.word[4], v.word[5] & 0xFF, (v.word[5] >> 8) & 0xFF, v.word[6] & 0xFFFF,
                     v.word[6] >> 16, v.word[7] & 0xFFFF, v.word[7] >> 16);
            } else {
                const EncAudioInfoEntry& a = at<EncAudioInfoEntry>(*table)[i];
                name_of(kUnitTypes, 8, a.type);
                putf(" %08X  %08X", a.length, a.word1);
            }
            row_end();
        }
        end();
        return true;
    }
    if (is("EPI")) {
        const MovieDecoderEffectInfo* effect = d != nullptr ? &d->m_effect : nullptr;
        if (effect == nullptr || !set(effect->piTable) || !set(effect->hostStatus) || !set(effect->decoderStatus)) {
            PutNotPermitted();
            return true;
        }
        const UInt32 write = *at<UInt32>(effect->hostStatus);
        const UInt32 read = *at<UInt32>(effect->decoderStatus);
        title("*** Effect Pi. Table ***");
        index_line("Host Write Pi Pointer   : ", write);
        index_line("Decoder Read Pi Pointer : ", read);
        heading("Pi Type           Ptm32    PTS31..0 TransPeriod Private Data");
        for (UInt32 i = 0; i < effect->piTable.size; ++i) {
            const EffectPiEntry& x = at<EffectPiEntry>(effect->piTable)[i];
            row_start(i, true, write, read);
            NAMED_OR(kEffectTypes, x.type, "UNDEFINED        ");
            putf(" %08X %08X %08X    ", x.timeBit32, x.time, x.period);
            const UInt8* p = x.parameters;
            const UInt32 word16 = static_cast<UInt32>(p[0] | p[1] << 8);
            switch (x.type) {
            case 0x100:
            case 0x200:
                NAMED_OR(kSlides, p[0], "UNDEFINED ");
                break;
            case 0x80:
                NAMED_OR(kFades, p[0], "UNDEFINED            ");
                break;
            case 0x1000:
            case 0x1010:
            case 0x1020:
            case 0x1100:
            case 0x1200:
                NAMED_OR(kPatterns, word16, "UNDEFINED           ");
                if (x.type == 0x1000) {
                    put(" ");
                    NAMED_OR(kSwitches, p[2], "UNDEFINED ");
                }
                if (x.type <= 0x1020) {
                    put(" ");
                    NAMED_OR(kPictures, p[3], "UNDEFINED       ");
                }
                if (x.type == 0x1020) {
                    put(" ");
                    NAMED_OR(kFadeOuts, p[4], "UNDEFINED");
                }
                if (x.type == 0x1010) {
                    put(" ");
                    NAMED_OR(kFadeIns, p[5], "UNDEFINED             ");
                }
                break;
            default:
                break;
            }
            row_end();
        }
        end();
        return true;
    }
    if (is("ENCGPS")) {
        constexpr UInt32 kGpsOffset = 236, kGpsSize = 252;
        if (e == nullptr || e->m_enter.hostStatus.topAddress == 0 || e->m_enter.hostStatus.size < kGpsOffset + 4) {
            PutNotPermitted();
            return true;
        }
        const auto* block = reinterpret_cast<const UInt8*>(e->m_enter.hostStatus.topAddress) + kGpsOffset;
        title("*** Gps Info. Table ***");
        UInt32 first = 0;
        std::memcpy(&first, block, sizeof first);
        if (first == 0) {
            put("GpsInfo Is All Invalid.\r\n");
        } else {
            // The items' layout is the metadata builder's; without one the block is shown raw.
            const UInt32 room = e->m_enter.hostStatus.size - kGpsOffset;
            DumpMemory(block, room < kGpsSize ? room : kGpsSize, true, false);
        }
        end();
        return true;
    }
    if (is("SENC") || is("SENCINIT") || is("ENCSINFO")) {
        const UInt32 view = is("SENC") ? kStillStatus : is("SENCINIT") ? kStillInit : kStillInfo;
        if ((mp_stillEncoderIf[0] == nullptr && mp_stillEncoderIf[1] == nullptr) || s_stillViewer == nullptr) {
            PutNotPermitted();
            return true;
        }
        // Slot [0] first, then slot [1]; each prints its whole dump.
        for (const void* still : mp_stillEncoderIf) {
            if (still != nullptr) s_stillViewer(still, view);
        }
        return true;
    }
    static const char* const kNotRegistered[] = {"SDEC",       "ADEC",    "ADECENTER", "ADECRUN",
                                                 "ADECCHANGE", "HSENTER", "HSRUN"};
    for (const char* name : kNotRegistered) {
        if (is(name)) {
            PutNotPermitted();
            return true;
        }
    }
    return false;
}
#undef NAMED
#undef NAMED_OR
