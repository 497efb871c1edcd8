/*
 * Serves the debug console of the multiplexer: it registers a command group, holds the trace flags
 * and formats what the filter reports. Init takes a stored level, turns it into flags through
 * SetLevel and hands the flag table and the command to MonLib. A typed command enters at
 * MonHdAvcMultiplex and goes through the sub-table to Info, Test or TestLoop. The methods that
 * print data test their flag first and return silently when it is off, so callers need no test of
 * their own. Flags, filter pointer and test settings are static, shared by the console commands
 * and the tracing calls.
 */
#include "mpr/filter/mux/hdavc/hdavc_mux_mcmd.h"

#include <cstdlib>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"

const char* const HdAvcMultiplexMcmd::m_strHdAvcMux = "[HDAVC-MUX]";
const char* const HdAvcMultiplexMcmd::m_strHdAvcMuxCmd = "HDAVCM";
// Until Init has run, error lines alone are printed; Init then overwrites these starting values.
bool HdAvcMultiplexMcmd::m_monFlagErr = true;
bool HdAvcMultiplexMcmd::m_monFlagInfo = false;
bool HdAvcMultiplexMcmd::m_monFlagBuffer = false;
bool HdAvcMultiplexMcmd::m_monFlagEncInfo = false;
bool HdAvcMultiplexMcmd::m_monFlagPkt = false;
bool HdAvcMultiplexMcmd::m_monFlagFuncInOut = false;
bool HdAvcMultiplexMcmd::m_monFlagTime = false;
bool HdAvcMultiplexMcmd::m_monFlagSetSize = false;
bool HdAvcMultiplexMcmd::m_monFlagPts = false;
// Null means there is no filter to show; Info tests for it before touching the object.
HdAvcMultiplexFilter* volatile HdAvcMultiplexMcmd::mp_muxFilter = nullptr;
void* volatile HdAvcMultiplexMcmd::mp_ipicMuxFilter = nullptr;
bool HdAvcMultiplexMcmd::mb_enableDebugMode = false;
UInt32 HdAvcMultiplexMcmd::m_loopNum = 1;

// ExecSubCmd gets this table without a count, so the row of null pointers has to stay last when a
// command is added.
const MonCmdTbl HdAvcMultiplexMcmd::m_cmdSubTableHdAvcMultiplex[4] = {
    {"Info", &HdAvcMultiplexMcmd::Info, "Display HdAvcMultiplexFilter Information"},
    {"Test", &HdAvcMultiplexMcmd::Test, "Test Command"},
    {"TestLoop", &HdAvcMultiplexMcmd::TestLoop, "Set Loop Num"},
    {nullptr, nullptr, nullptr}};

// Each row points at the flag itself, so a change made through the table takes effect at the next
// print call. The table is registered without a count and ends with a null row; a new flag goes
// before that row and the array size grows by one.
MonFltTbl HdAvcMultiplexMcmd::m_monFlgHdAvcMultiplex[10] = {{"Error", &HdAvcMultiplexMcmd::m_monFlagErr},
                                                            {"Info", &HdAvcMultiplexMcmd::m_monFlagInfo},
                                                            {"Buffer", &HdAvcMultiplexMcmd::m_monFlagBuffer},
                                                            {"encinfo", &HdAvcMultiplexMcmd::m_monFlagEncInfo},
                                                            {"pkt", &HdAvcMultiplexMcmd::m_monFlagPkt},
                                                            {"Funcinout", &HdAvcMultiplexMcmd::m_monFlagFuncInOut},
                                                            {"time", &HdAvcMultiplexMcmd::m_monFlagTime},
                                                            {"setsize", &HdAvcMultiplexMcmd::m_monFlagSetSize},
                                                            {"pts", &HdAvcMultiplexMcmd::m_monFlagPts},
                                                            {nullptr, nullptr}};

namespace {

// Width in characters shared by the titles, the dashed rules and the closing bar of Info, so that
// the blocks line up.
constexpr int kRuleWidth = 58;

void put_line(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

// The digit count comes last here so that it can default to 8, whereas MonLib::PutHex takes it
// before the value.
void put_hex_line(const char* label, UInt32 value, UInt32 digits = 8) {
    MonLib::PutStr(label);
    MonLib::PutHex(digits, value);
    MonLib::PutCrLf();
}

void put_text_line(const char* label, const char* text) {
    MonLib::PutStr(label);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

// A decimal right-aligned in `width` places.
void put_dec_width(UInt32 value, int width) {
    // Starts at 1 because 0 still takes one place. 1234 in width 6 counts four digits and gets two
    // spaces. A value wider than the field is printed whole, never cut: 3750000 in width 6 shows
    // all seven digits and shifts what follows.
    int digits = 1;
    for (UInt32 v = value; v >= 10; v /= 10) ++digits;
    for (int i = digits; i < width; ++i) MonLib::PutSpace();
    MonLib::PutDec(value);
}

// Turns a parameter code into its name. The count must equal the length of the array passed, since
// it is the sole guard against reading past the end; a code at or above it gives "Unknown".
const char* pick(UInt32 value, const char* const* names, UInt32 count) {
    return value < count ? names[value] : "Unknown";
}

// a * 8 / b in pieces of at most 0x1FFFFFFF so that the multiplication cannot overflow.
UInt64 rate_of(UInt64 bytes, UInt64 divisor) {
    // A zero divisor yields 0 instead of a division fault, so a statistic that has not started
    // counting can be passed in.
    if (divisor == 0) return 0;
    UInt64 quotient = 0, rest = 0;
    while (bytes > 0) {
        const UInt64 piece = bytes < 0x1FFFFFFF ? bytes : 0x1FFFFFFF;
        // The remainder of one piece is carried into the next, so the result equals a single
        // division of the whole. With 0x3FFFFFFF bytes and divisor 7 the pieces give 613566755
        // rest 3, 613566755 rest 6, then (8 + 6) / 7 = 2, in total 1227133512; without the carry
        // it would be one less.
        const UInt64 scaled = piece * 8 + rest;
        quotient += scaled / divisor;
        rest = scaled % divisor;
        bytes -= piece;
    }
    return quotient;
}

}  // namespace

// Levels are cumulative: 1 turns on errors, 2 adds the information blocks, 3 adds buffer, encoder
// information, packet, time, size and PTS traces, 4 adds function entry and exit. A value outside
// 1 to 4, such as 0 or 5, turns all nine flags off, errors included.
void HdAvcMultiplexMcmd::SetLevel(int level) {
    m_monFlagErr = level >= 1 && level <= 4;
    m_monFlagInfo = level >= 2 && level <= 4;
    m_monFlagBuffer = level >= 3 && level <= 4;
    m_monFlagFuncInOut = level == 4;
    // These five have no level of their own and follow the buffer flag, so this line must come
    // after that flag is set.
    m_monFlagEncInfo = m_monFlagPkt = m_monFlagTime = m_monFlagSetSize = m_monFlagPts = m_monFlagBuffer;
}

void HdAvcMultiplexMcmd::Init() {
    UInt8 level = 0;
    const UInt32 rc = BackupLib::GetEepData(kLevelItem, 1, &level);
    // If the stored byte cannot be read, level 0 is used and the console stays silent until a flag
    // is switched on.
    SetLevel(rc == 0 ? level : 0);
    MonLib::AddFilterGroup(m_strHdAvcMuxCmd, m_monFlgHdAvcMultiplex);
    MonLib::AddCmd(m_strHdAvcMuxCmd, &HdAvcMultiplexMcmd::MonHdAvcMultiplex, "HdAvcMultiplexFilter Moniter Command\r\n");
}

// Echoes the words of the command, then drops the first one, so that the sub-table is searched
// with the word that follows it.
int HdAvcMultiplexMcmd::MonHdAvcMultiplex(long argc, char** argv) {
    for (long i = 0; i < argc; ++i) {
        MonLib::PutStr(argv[i]);
        MonLib::PutSpace();
    }
    MonLib::PutCrLf();
    return MonLib::ExecSubCmd(m_cmdSubTableHdAvcMultiplex, argc - 1, argv + 1);
}

int HdAvcMultiplexMcmd::Info(long, char**) {
    // The pointer is volatile, so it is read once into a local: the null test and the later calls
    // then work on the same value.
    HdAvcMultiplexFilter* filter = mp_muxFilter;
    if (filter == nullptr) {
        MonLib::PutStr("HdAvcMultiplexFilter is not alive");
        MonLib::PutCrLf();
        return 1;
    }
    // The Print methods called below return at once while the information flag is off. It is
    // forced on for the length of this command and put back at the end; the early return above
    // comes before the change and has nothing to restore. A new return in between would have to
    // restore it too.
    const bool info = m_monFlagInfo;
    m_monFlagInfo = true;
    MonLib::PutStr("== HdAvcMultiplexFilter Infomation =======================");
    MonLib::PutCrLf();
    put_hex_line(" instance               : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(filter)));
    put_text_line(" status                 : ", BaseMultiplexFilter::StateName(filter->GetState()));
    PrintInitParam(filter->GetInitParam());
    PrintMuxParam(filter->GetMuxParam());
    PrintRecInfo(*filter);
    PrintTstd(*filter);
    for (int i = 0; i < kRuleWidth; ++i) MonLib::PutChar('=');
    MonLib::PutCrLf();
    m_monFlagInfo = info;
    return 1;
}

// Each call flips the mode, so a second Test switches it back.
int HdAvcMultiplexMcmd::Test(long, char**) {
    mb_enableDebugMode = !mb_enableDebugMode;
    MonLib::PutStr(mb_enableDebugMode ? "DebugMode : ON" : "DebugMode : OFF");
    MonLib::PutCrLf();
    return 1;
}

int HdAvcMultiplexMcmd::TestLoop(long argc, char** argv) {
    // Without an argument the current number is just shown. strtoul gives 0 for text that does not
    // begin with a number, and that 0 is stored.
    if (argc >= 2) m_loopNum = static_cast<UInt32>(std::strtoul(argv[1], nullptr, 10));
    put_line("current loop num : ", m_loopNum);
    return 1;
}

// Fills up with dashes to the common width; a title of 58 characters or more gets none and is not
// shortened.
void HdAvcMultiplexMcmd::PrintTitle(const char* title) {
    int n = 0;
    for (const char* c = title; *c != '\0'; ++c) ++n;
    MonLib::PutStr(title);
    for (int i = n; i < kRuleWidth; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
}

void HdAvcMultiplexMcmd::PrintRule() {
    for (int i = 0; i < kRuleWidth; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
}

// The site is a plain number chosen by the caller to tell apart places that report the same code.
void HdAvcMultiplexMcmd::PrintError(const char* message, UInt32 code, UInt32 site) {
    if (!m_monFlagErr) return;
    MonLib::PutStr(m_strHdAvcMux);
    MonLib::PutStr(" Error ");
    MonLib::PutStr(message);
    MonLib::PutStr(" errcd : 0x");
    MonLib::PutHex(8, code);
    MonLib::PutStr(" line : ");
    MonLib::PutDec(site);
    MonLib::PutCrLf();
}

void HdAvcMultiplexMcmd::PrintFuncIn(const char* function) {
    if (!m_monFlagFuncInOut) return;
    MonLib::PutStr(m_strHdAvcMux);
    MonLib::PutStr(function);
    MonLib::PutStr(" In");
    MonLib::PutCrLf();
}

void HdAvcMultiplexMcmd::PrintFuncOut(const char* function, UInt32 result) {
    if (!m_monFlagFuncInOut) return;
    MonLib::PutStr(m_strHdAvcMux);
    MonLib::PutStr(function);
    MonLib::PutStr(" Out  errCd:0x");
    MonLib::PutHex(8, result);
    MonLib::PutCrLf();
}

void HdAvcMultiplexMcmd::PrintInitParam(const MultiplexInitParam& p) {
    if (!m_monFlagInfo) return;
    PrintTitle("Multiplex Init Param");
    // Addresses and offsets are shown by their low 32 bits, so a negative offset appears in two's
    // complement: -16 prints as FFFFFFF0.
    put_hex_line(" linkListAreaAdr        : 0x", static_cast<UInt32>(reinterpret_cast<uintptr_t>(p.linkListAreaAdr)));
    put_line(" linkListAreaSize       : ", p.linkListAreaSize);
    put_hex_line(" linkListAreaAdrOffset  : 0x", static_cast<UInt32>(p.linkListAreaAdrOffset));
    put_hex_line(" memOffsetTs            : 0x", static_cast<UInt32>(p.memOffsetTs));
    put_hex_line(" memOffsetVideoEs       : 0x", static_cast<UInt32>(p.memOffsetVideoEs));
    put_hex_line(" memOffsetAudioEs       : 0x", static_cast<UInt32>(p.memOffsetAudioEs));
    put_line(" videoInfoListNum       : ", p.videoInfoListNum);
    put_line(" audioInfoListNum       : ", p.audioInfoListNum);
    put_line(" tsListNum              : ", p.tsListNum);
    put_line(" videoEsListNum         : ", p.videoEsListNum);
    put_line(" audioEsListNum         : ", p.audioEsListNum);
    PrintRule();
}

void HdAvcMultiplexMcmd::PrintMuxParam(const MultiplexMuxParam& p) {
    if (!m_monFlagInfo) return;
    // The name arrays are indexed by the parameter's value, so their order is part of the meaning.
    static const char* const kTv[] = {"NTSC", "PAL"};
    static const char* const kAudio[] = {"DOLBY_AC3", "LINEAR_PCM", "AAC_24KHZ", "AAC_48KHZ"};
    static const char* const kPicture[] = {"INTERLACE", "PROGRESSIVE"};
    static const char* const kVideo[] = {"VIDEO_CODEC_MPEG_1", "VIDEO_CODEC_MPEG_2", "VIDEO_CODEC_MPEG_4",
                                         "VIDEO_CODEC_AVC", "VIDEO_CODEC_AVC_BSF"};
    static const char* const kAspect[] = {"ASPECT_RATIO_4_TO_3", "ASPECT_RATIO_16_TO_9"};
    // Value 1 has no name; its entry keeps the later names at their own index.
    static const char* const kAlign[] = {"NOT ALIGNMENT", "Unknown", "EP ALIGNMENT", "RUV ALIGNMENT", "REC ALIGNMENT"};
    PrintTitle("Multiplex MUX Param");
    // Any non-zero system counts as PAL, the rule the parameter's declaration gives, so pick with
    // its "Unknown" result is not used here.
    put_text_line(" tvSystem               : ", p.tvSystem == 0 ? kTv[0] : kTv[1]);
    put_text_line(" audioCodec             : ", pick(p.audioCodec, kAudio, 4));
    put_text_line(" pictureType            : ", pick(p.pictureType, kPicture, 2));
    put_text_line(" videoType              : ", pick(p.videoType, kVideo, 5));
    put_line(" audioChannelNum        : ", p.audioChannelNum);
    put_text_line(" aspectRatio            : ", pick(p.aspectRatio, kAspect, 2));
    // A transport-stream PID has 13 bits, so four hex digits hold it.
    put_hex_line(" pmtPid                 : 0x", p.pmtPid, 4);
    put_hex_line(" videoPid               : 0x", p.videoPid, 4);
    put_hex_line(" audioPid               : 0x", p.audioPid, 4);
    put_hex_line(" pgPid                  : 0x", p.pgPid, 4);
    put_text_line(" b_isExistPGStream      : ", p.b_isExistPGStream ? "true" : "false");
    put_text_line(" audioAlignmentTiming   : ", pick(p.audioAlignmentTiming, kAlign, 5));
    put_text_line(" streamAlignmentTiming  : ", pick(p.streamAlignmentTiming, kAlign, 5));
    put_line(" alignmentByteNum       : ", p.alignmentByteNum);
    put_line(" divideSize             : ", p.divideSize);
    put_line(" divideAlignmentSize    : ", p.divideAlignmentSize);
    put_line(" ruvLimitSize           : ", p.ruvLimitSize);
    put_line(" ruvLimitEpuNum         : ", p.ruvLimitEpuNum);
    put_line(" maxGraphicsPacketCnt   : ", p.maxGraphicsPacketCnt);
    put_text_line(" b_enableTimeStampInfo  : ", p.b_enableTimeStampInfo ? "true" : "false");
    put_text_line(" b_isSeamlessRec        : ", p.b_isSeamlessRec ? "true" : "false");
    put_line(" videoInputBufferValue  : ", p.videoInputBufferValue);
    put_line(" audioInputBufferValue  : ", p.audioInputBufferValue);
    put_line(" videoStartPts          : ", p.videoStartPts31_0);
    put_line(" videoStartDts          : ", p.videoStartDts31_0);
    put_line(" audioStartPts          : ", p.audioStartPts31_0);
    put_line(" startScrBase           : ", p.startScrBase31_0);
    put_line(" startScrExtension      : ", p.startScrExtension);
    PrintRule();
}

// Derives times and rates from the running totals with integer arithmetic alone.
void HdAvcMultiplexMcmd::PrintRecInfo(const HdAvcMultiplexFilter& filter) {
    if (!m_monFlagInfo) return;
    const HdAvcMultiplexFilter::Statistics& s = filter.GetStatistics();
    const bool pal = filter.GetMuxParam().tvSystem != 0;
    // Ticks of the 90 kHz clock for one frame: 90000 / 25 = 3600 for PAL, 90000 * 1001 / 30000 =
    // 3003 for NTSC.
    const UInt32 frameDuration = pal ? 3600 : 3003;
    // Counts fields, two to a frame. The halving comes last because 3003 is odd: 3 fields give
    // 9009 / 2 = 4504, while halving first would give 4503.
    const UInt64 videoTime = UInt64{frameDuration} * s.totalVideoFieldNum / 2;
    // An AC-3 frame holds 1536 samples, which at 48 kHz is 32 ms or 2880 ticks.
    const UInt64 audioTime = UInt64{2880} * s.totalAudioFrameNum;
    PrintTitle("Multiplex REC Info");
    put_line(" totalRuvNum            : ", s.totalRuvNum);
    put_line(" totalEpuNum            : ", s.totalEpuNum);
    put_line(" totalPacketNum         : ", s.totalPacketNum);
    put_line(" totalTsSize(byte)      : ", static_cast<UInt32>(s.totalTsSize));
    put_line(" totalVideoEsSize(byte) : ", static_cast<UInt32>(s.totalVideoEsSize));
    put_line(" totalAudioEsSize(byte) : ", static_cast<UInt32>(s.totalAudioEsSize));
    put_line(" totalVideoFieldNum     : ", s.totalVideoFieldNum);
    put_line(" totalAudioFrameNum     : ", s.totalAudioFrameNum);
    put_line(" videoTime(90kHz)       : ", static_cast<UInt32>(videoTime));
    put_line(" audioTime(90kHz)       : ", static_cast<UInt32>(audioTime));
    put_line(" multiplexTime(msec)    : ", s.multiplexMs);
    put_line(" dmaTime(msec)          : ", s.dmaMs);
    // Guards the divisions below. 90 ticks are one millisecond, so a video time above 89 makes
    // videoMs at least 1 and also implies at least one field.
    if (s.totalAudioFrameNum != 0 && s.dmaMs != 0 && videoTime > 89) {
        const UInt32 fieldsPerSecond = pal ? 50 : 60;
        const UInt64 fields = s.totalVideoFieldNum;
        // Average bits per field times fields per second, with a nominal 60 for NTSC. 600000 bytes
        // in 120 NTSC fields give 40000 bits per field and 2400000 bps. The division rounds down
        // before the multiplication, so the result is a multiple of the field rate.
        put_line(" videoBitrate(bps)      : ",
                 static_cast<UInt32>(rate_of(s.totalVideoEsSize, fields) * fieldsPerSecond));
        // A 32 ms frame is four units of 8 ms and a second has 125 of them, which keeps the
        // factors whole. 100 frames of 1792 bytes give 1433600 / 400 = 3584 bits per unit, times
        // 125 = 448000 bps.
        put_line(" audioBitrate(bps)      : ",
                 static_cast<UInt32>(rate_of(s.totalAudioEsSize, UInt64{s.totalAudioFrameNum} * 4) * 125));
        put_line(" systemBitrate(bps)     : ", static_cast<UInt32>(rate_of(s.totalTsSize, fields) * fieldsPerSecond));
        // Bits per millisecond of DMA time, scaled to a second; the bytes counted are the video
        // and audio payload.
        put_line(" dmaRate(bps)           : ",
                 static_cast<UInt32>(rate_of(s.totalVideoEsSize + s.totalAudioEsSize, s.dmaMs) * 1000));
        const UInt64 videoMs = videoTime / 90;
        // Time spent per video time in tenths of a percent, so one decimal can be shown without
        // floating point: 250 ms for 2000 ms of video gives 125, printed as 12.5 %.
        const UInt64 mux = videoMs != 0 ? UInt64{s.multiplexMs} * 1000 / videoMs : 0;
        const UInt64 dma = videoMs != 0 ? UInt64{s.dmaMs} * 1000 / videoMs : 0;
        MonLib::PutStr(" multiplexUsage         : ");
        MonLib::PutDec(static_cast<UInt32>(mux / 10));
        MonLib::PutChar('.');
        MonLib::PutDec(static_cast<UInt32>(mux % 10));
        MonLib::PutStr(" %");
        MonLib::PutCrLf();
        MonLib::PutStr(" dmaUsage               : ");
        MonLib::PutDec(static_cast<UInt32>(dma / 10));
        MonLib::PutChar('.');
        MonLib::PutDec(static_cast<UInt32>(dma % 10));
        MonLib::PutStr(" %");
        MonLib::PutCrLf();
    }
    PrintRule();
}

void HdAvcMultiplexMcmd::PrintTstd(const HdAvcMultiplexFilter& filter) {
    if (!m_monFlagInfo) return;
    PrintTitle("T-STD");
    put_line(" Rate                   : ", 18000000);
    // Dividing by 300 takes the 27 MHz system clock down to the 90 kHz base used for time stamps.
    put_hex_line(" STC current            : ", static_cast<UInt32>(filter.GetSystemClock() / 300));
    // 0x8D0 is 2256, the same as kSlotTicks: 188 * 8 bits at 18 Mbit/s last 2256 ticks of 27 MHz.
    // It is a literal, as is the rate above, and has to be changed by hand along with the slot
    // clock.
    put_hex_line(" STC diff               : ", 0x000008D0);
    MonLib::PutStr(" video EB               : ");
    put_dec_width(filter.GetVideoModel().GetBufferingSize(), 6);
    MonLib::PutStr(" / ");
    put_dec_width(HdAvcMultiplexFilter::kMaxFrameSize, 6);
    MonLib::PutCrLf();
    MonLib::PutStr("       EB Frame         : ");
    MonLib::PutDec(filter.GetVideoModel().GetFrameNum());
    MonLib::PutStr(" / ");
    // This limit and the 9 for audio below are literals, not read from the models, so they do not
    // follow a change there.
    MonLib::PutDec(60);
    MonLib::PutCrLf();
    MonLib::PutStr(" audio EB Frame         : ");
    MonLib::PutDec(filter.GetAudioModel().GetNum());
    MonLib::PutStr(" / ");
    MonLib::PutDec(9);
    MonLib::PutCrLf();
    PrintRule();
}

// Prints the record as it stands: the times are in 45 kHz units and the size is in source packets,
// not bytes.
void HdAvcMultiplexMcmd::PrintEpInfo(UInt32 number, const pub_MuxDmx::RecEpInfo& info) {
    if (!m_monFlagInfo) return;
    MonLib::PutStr("-- Multiplex EP Info -----------------------[");
    // Ten places hold the largest 32-bit number, so the heading keeps its length for any unit.
    put_dec_width(number, 10);
    MonLib::PutStr("]--");
    MonLib::PutCrLf();
    put_line(" startPtm                 : ", info.startPtm);
    put_line(" endPtm                   : ", info.endPtm);
    put_line(" intraPtm                 : ", info.intraPtm);
    put_line(" size                     : ", info.size);
    put_line(" firstRefEndAddressOffset : ", info.firstRefEndAddressOffset);
    put_line(" firstVideoPacketOffset   : ", info.firstVideoPacketOffset);
}

// Callers must fill the seven entries in the order of the names below, since a row is matched to
// its label by index alone. With force set the table is printed even while the buffer flag is off.
void HdAvcMultiplexMcmd::PrintCheckBuffer(const Check (&checks)[7], bool force) {
    if (!m_monFlagBuffer && !force) return;
    static const char* const kNames[7] = {" Video Info Buffer : ", " Audio Info Buffer : ", " Video Es Buffer   : ",
                                          " Audio Es Buffer   : ", " Ts Buffer         : ", " Epu Info Buffer   : ",
                                          " Ruv Info Buffer   : "};
    PrintTitle("Check Buffer");
    for (int i = 0; i < 7; ++i) {
        MonLib::PutStr(kNames[i]);
        // "o" marks a buffer that is ready, "x" one that holds the step back; the figures after it
        // are what is there and what is needed.
        MonLib::PutStr(checks[i].ready ? "o " : "x ");
        put_dec_width(checks[i].have, 8);
        MonLib::PutStr(" / ");
        put_dec_width(checks[i].need, 8);
        MonLib::PutCrLf();
    }
    PrintRule();
}

// Shares the time flag with PrintDmaTime, so both lines of a step appear or vanish together.
void HdAvcMultiplexMcmd::PrintStepTime(UInt32 ep, UInt32 packets, UInt32 ms) {
    if (!m_monFlagTime) return;
    MonLib::PutStr(" Multiplex    : EP=0x");
    MonLib::PutHex(4, ep);
    MonLib::PutStr(" PKT =");
    put_dec_width(packets, 8);
    MonLib::PutStr(" time=");
    MonLib::PutDec(ms);
    MonLib::PutStr("ms");
    MonLib::PutCrLf();
}

void HdAvcMultiplexMcmd::PrintDmaTime(UInt32 ep, UInt32 bytes, UInt32 ms) {
    if (!m_monFlagTime) return;
    MonLib::PutStr(" DMA transfer : EP=0x");
    MonLib::PutHex(4, ep);
    MonLib::PutStr(" SIZE=");
    MonLib::PutDec(bytes);
    MonLib::PutStr(" time=");
    MonLib::PutDec(ms);
    MonLib::PutStr("ms");
    MonLib::PutCrLf();
}

void HdAvcMultiplexMcmd::PrintSetSize(UInt32 ts, UInt32 videoEs, UInt32 audioEs, UInt32 vinfo, UInt32 ainfo) {
    if (!m_monFlagSetSize) return;
    MonLib::PutStr("SetSize ");
    MonLib::PutStr("ps=");
    // The figure labelled "ps" is the transport-stream size passed as the first argument.
    put_dec_width(ts, 7);
    MonLib::PutStr(" videoEs=");
    put_dec_width(videoEs, 7);
    MonLib::PutStr(" audioEs=");
    put_dec_width(audioEs, 7);
    MonLib::PutStr(" VInfo=");
    put_dec_width(vinfo, 3);
    MonLib::PutStr(" AInfo=");
    put_dec_width(ainfo, 3);
    MonLib::PutCrLf();
}
