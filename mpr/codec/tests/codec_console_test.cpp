// "CODEC" on the media core's console, typed as a developer would: the debug switch
// list, fills of a decoder's buffer, dummy events and the trace filters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/codec/content_copy_log.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/codec/movie_encoder_if.h"
#include "mpr/filter/still/still_encoder_if.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"
#include "platform/hw/hw.h"
#include "sim/avcodec/avcodec.h"

namespace codec_console_test {

using mprtest::ConsoleTest;

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string hex8(const void* p) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

class CodecConsoleTest : public ConsoleTest {
protected:
    const char* MachineName() const override { return "codec-console"; }
};

TEST_F(CodecConsoleTest, DebugListsNineInterfacesAndRefusesUnknownKeywords) {
    std::string list = Run("CODEC DEBUG");
    EXPECT_NE(list.find("CODEC \"DEBUG\" LIST\r\n"), std::string::npos) << list;
    for (const char* name : {"MDecI/F", "SDecI/F", "MEncI/F", "SEncI/F", "CodecDrv", "DummyAV", "ADecI/F", "HS I/F"}) {
        EXPECT_NE(list.find(std::string("  ") + name + " OFF\r\n"), std::string::npos) << name;
    }
    EXPECT_NE(list.find("  Undefined ( 00000006h ) OFF\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find("  IFLIST  OFF\r\n"), std::string::npos) << list;
    EXPECT_NE(Run("CODEC DEBUG JDEC ON").find(": Illegal argument(s)."), std::string::npos);
    std::string on = Run("CODEC DEBUG IF ON");
    EXPECT_EQ(count(on, "CODEC \"DEBUG\" \""), 4u) << on;
    EXPECT_NE(on.find("CODEC \"DEBUG\" \"SEncI/F\" ON"), std::string::npos);
    EXPECT_EQ(CodecMonLib::m_debugFlag[3], 1);
    EXPECT_EQ(CodecMonLib::m_debugFlag[4], 0);
    std::string imitation = Run("CODEC IMITATION .THM MAYBE");
    EXPECT_NE(imitation.find("Set Imitation Make .thm\r\n: Illegal argument(s)."), std::string::npos) << imitation;
    EXPECT_EQ(CodecMonLib::m_imitation[1], 0);
    EXPECT_NE(Run("CODEC LOG HELP 1 2 3 52").find(": Few argument(s)."), std::string::npos);
    std::string translated = Run("CODEC LOG HELP 1 2 3 54 0 D 0 3A");
    EXPECT_NE(translated.find("1'02.003\" : CodecDrv : Error : Undefined ( 0000000Dh ) ( 0000003Ah )"),
              std::string::npos)
        << translated;
}

TEST_F(CodecConsoleTest, FillStaysInsideTheDecoderBuffer) {
    EXPECT_NE(Run("CODEC FILL DECVES 5A 100 16").find("Operation is not permitted now."), std::string::npos);
    constexpr UInt32 kPhys = 0x16100000;
    auto* base = static_cast<UInt8*>(hw::ram_ptr(kPhys, 0x10000));
    Int64 offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(base)) - kPhys;
    auto* decoder = new MovieDecoderIf();
    MovieDecoderMemInfo info{};
    info.videoEs = {reinterpret_cast<uintptr_t>(base), 0x1000 + MovieDecoderIf::kBifSize, offset};
    decoder->InitMemory(info);
    std::string fill = Run("CODEC FILL DECVES 5A 100 16");
    EXPECT_NE(fill.find("*** Fill Decode Video ES Buffer ****"), std::string::npos) << fill;
    EXPECT_NE(fill.find("Size : 16 ( 00000010h ) Byte ] ***"), std::string::npos) << fill;
    EXPECT_NE(fill.find("*** Complete ***"), std::string::npos);
    EXPECT_EQ(base[0xFF], 0);
    EXPECT_EQ(base[0x100], 0x5A);
    EXPECT_EQ(base[0x10F], 0x5A);
    EXPECT_EQ(base[0x110], 0);
    EXPECT_NE(Run("CODEC FILL DECVES 5A 1000 16").find(": Offset is Too Large."), std::string::npos);
    std::string zero = Run("CODEC FILL DECVES 5A 100 0");
    EXPECT_NE(zero.find("Size : 0 ( 00000000h ) Byte ] ***"), std::string::npos) << zero;
    std::string cut = Run("CODEC FILL DECVES 11 FF0 100");
    EXPECT_NE(cut.find("Size : 16 ( 00000010h )"), std::string::npos) << cut;  // cut at the buffer's end
    EXPECT_EQ(base[0x1000], 0);  // the BIF buffer is not the codec's video buffer
    EXPECT_NE(Run("CODEC FILL MDECHOST 0 ALL").find(": Illegal argument(s)."), std::string::npos);
    EXPECT_NE(Run("CODEC DUMP ENCSINFO ALL").find(": Illegal argument(s)."), std::string::npos);
    std::string dump = Run("CODEC DUMP DECVES 100 4");
    EXPECT_NE(dump.find("5A 5A 5A 5A"), std::string::npos) << dump;
    std::string view = Run("CODEC VIEW CODEC");
    EXPECT_NE(view.find("+ MovieDecoderIf : " + hex8(decoder) + "h"), std::string::npos) << view;
    EXPECT_NE(view.find("+ MovieEncoderIf : Null"), std::string::npos) << view;
    EXPECT_NE(Run("CODEC VIEW NOSUCH").find(": Illegal argument(s)."), std::string::npos);
    delete decoder;
}

TEST_F(CodecConsoleTest, EncodeInfoTablesShowTheirEntriesAndBothIndexes) {
    EXPECT_NE(Run("CODEC VIEW ENCVINFO").find("Operation is not permitted now."), std::string::npos);
    constexpr UInt32 kPhys = 0x16200000;
    auto* base = static_cast<UInt8*>(hw::ram_ptr(kPhys, 0x10000));
    // The tables start empty, whatever a case before left in that memory (a decoder's fill).
    std::memset(base, 0, 0x3000 + sizeof(MovieEncoderStatus));
    Int64 offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(base)) - kPhys;
    auto area = [&](UInt32 at, UInt32 size) { return CodecAreaInfo{reinterpret_cast<uintptr_t>(base + at), size, offset}; };
    auto* encoder = new MovieEncoderIf();
    MovieEncoderEnterParam enter{};
    enter.videoInfo = area(0x0000, 3);
    enter.audioInfo = area(0x1000, 0);  // no audio table: that view is refused
    enter.hostStatus = area(0x2000, 1024);
    enter.encStatus = area(0x3000, sizeof(MovieEncoderStatus));
    encoder->SetEnterParameters(enter);
    auto* entries = reinterpret_cast<EncVideoInfoEntry*>(base);
    entries[1].type = 0;
    entries[1].length = 0x1234;
    entries[1].padding = 2;
    entries[1].word[0] = 0xBB8;
    entries[2].type = 3;
    entries[2].byte1 = 1;
    reinterpret_cast<MovieEncoderStatus*>(base + 0x3000)->videoInfoWrite = 2;
    reinterpret_cast<MovieEncoderHostStatus*>(base + 0x2000)->videoInfoRead = 0;
    std::string view = Run("CODEC VIEW ENCVINFO");
    EXPECT_NE(view.find("*** Movie Encode Video Info. Table ***\r\n\r\nHost Read Index Pointer     : 0\r\n"
                        "Encoder Write Index Pointer : 2\r\n"),
              std::string::npos)
        << view;
    EXPECT_NE(view.find("\x1b[01m\x1b[05mR_   0 "), std::string::npos) << view;  // bold, at the read index
    EXPECT_NE(view.find("__   1 IDR-picture Frame 00001234  02 00000BB8 "), std::string::npos) << view;
    EXPECT_NE(view.find("\x1b[05m_W   2 B-picture   Field "), std::string::npos) << view;
    EXPECT_NE(Run("CODEC VIEW ENCAINFO").find("Operation is not permitted now."), std::string::npos);

    // The run block and the status with its camera information, 48 bytes a line.
    MovieEncoderRunParam run{};
    run.videoCodec = 3;
    run.hSize = 1920;
    run.vSize = 1080;
    run.aspectRatio = 1;
    run.pictureType = 1;
    run.tvSystem = 1;
    run.audioCodec = 3;
    run.audioChannels = 2;
    run.pictureQuality = 18;
    run.photoMovie = 1;
    run.faceData = CodecAreaInfo{0x1000, 0x200, -4096};
    encoder->SetRunParam(run);
    std::string runView = Run("CODEC VIEW MENCRUN");
    for (const char* line : {"+ Video Codec          : AVC      \r\n", "+ Picture Resolution   : 1920 x 1080\r\n",
                             "+ Aspect Ratio         : 16:9 \r\n", "+ TV System            : PAL \r\n",
                             "+ Movie / Photo-Movie  : Photo-Movie\r\n", "| + Audio Codec        : AAC 48kHz \r\n",
                             "| + Picture Quality    : LP\r\n", "| + Seamless Recording : False\r\n",
                             "+ faceDataAreaInfo. \r\n", "| + virtualPhysicalOffset : FFFFF000h ( -4096 )\r\n"}) {
        EXPECT_NE(runView.find(line), std::string::npos) << line << runView;
    }
    EXPECT_EQ(runView.find("| + Seamless Info."), std::string::npos) << runView;
    // Not opened: the interface's own status stands for the codec's.
    for (UInt32 i = 0; i < kCameraInfoSize; ++i) encoder->GetCameraInfoArea()[i] = static_cast<UInt8>(i);
    std::string menc = Run("CODEC VIEW MENC");
    EXPECT_NE(menc.find("+ Status               : Off\r\n"), std::string::npos) << menc;
    EXPECT_NE(menc.find("  + Camera Info.       : 00010203 04050607 "), std::string::npos) << menc;
    EXPECT_NE(menc.find("2C2D2E2F\r\n                         30313233 "), std::string::npos) << menc;
    delete encoder;
}

// A decoder whose state word a case can set as the player's commands would.
class StatedDecoder : public MovieDecoderIf {
public:
    void SetState(UInt32 state) { m_filterState = state; }
};

TEST_F(CodecConsoleTest, DecoderDumpsShowBlocksTablesAndRefuseWhatIsNotSet) {
    std::string codec = Run("CODEC VIEW CODEC");
    EXPECT_EQ(count(codec, " : Null\r\n"), 7u) << codec;
    for (const char* view : {"MDEC", "MDECENTER", "DECVPI", "EPI", "SENC", "ADECRUN"}) {
        EXPECT_NE(Run(std::string("CODEC VIEW ") + view).find("Operation is not permitted now."), std::string::npos)
            << view;
    }
    constexpr UInt32 kPhys = 0x16300000;
    auto* base = static_cast<UInt8*>(hw::ram_ptr(kPhys, 0x10000));
    Int64 offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(base)) - kPhys;
    auto area = [&](UInt32 at, UInt32 size) { return CodecAreaInfo{reinterpret_cast<uintptr_t>(base + at), size, offset}; };
    auto* decoder = new StatedDecoder();
    MovieDecoderMemInfo info{};
    info.videoPi = area(0x0000, 3);
    info.videoInfo = area(0x0400, 2);
    info.videoEs = area(0x1000, 0x1000 + MovieDecoderIf::kBifSize);
    info.audioPi = area(0x3000, 2);
    info.audioInfo = area(0x3400, 2);
    info.hostStatus = area(0x4000, sizeof(MovieDecoderHostStatus));
    info.decStatus = area(0x5000, sizeof(MovieDecoderStatus));
    info.videoCtrl = CodecAreaInfo{reinterpret_cast<uintptr_t>(base + 0x6000), 3, -4096};
    info.audioEs = CodecAreaInfo{reinterpret_cast<uintptr_t>(base + 0x7000), 0x100, Int64{1} << 33};
    decoder->InitMemory(info);
    decoder->InitTable();

    // The enter block, printed by the decoder itself while the COMMAND filter is on.
    Run("FLT CODEC COMMAND ON");
    std::string enter = Run("CODEC VIEW MDECENTER");
    EXPECT_NE(enter.find("*** Movie Decoder Initial Memory Info & Enter Parameters ***"), std::string::npos) << enter;
    EXPECT_NE(enter.find("| | + Size           : 2Ch ( 44 ) x 3 = 84h ( 132 )"), std::string::npos) << enter;
    EXPECT_NE(enter.find("| + Vir.-Phy. Offset : FFFFF000h ( -4096 )"), std::string::npos) << enter;
    EXPECT_NE(enter.find("( Over Flow 32 bits )"), std::string::npos) << enter;
    MovieDecoderRunParam run{};
    run.playSpeedM = 1;
    run.playSpeedN = 2;
    run.startThreshold = 30;
    run.needErrorStop = 0x100;  // only the low byte counts
    decoder->SetRunParam(run, 0);
    std::string runDump = m_link.read_until("Need Error Stop      : False", kTimeout);
    EXPECT_NE(runDump.find("+ Play Speed           : x 1/2\r\n+ EffectPiContinue     : Initialize\r\n"
                           "+ Start Threshold      : 30\r\n"),
              std::string::npos)
        << runDump;
    Run("FLT CODEC COMMAND OFF");

    decoder->SetState(10);
    std::string status = Run("CODEC VIEW MDEC");
    EXPECT_NE(status.find("+ Status               : Undefined ( 0000000Ah )"), std::string::npos) << status;
    decoder->SetState(6);
    EXPECT_NE(Run("CODEC VIEW MDEC").find("+ Status               : Decoding\r\n"), std::string::npos);

    auto* pi = reinterpret_cast<VideoPiEntry*>(base);
    pi[1].type = kPiVideoAvc;
    pi[1].unitFlag = 1;
    pi[1].startPtm = 0xBB8;
    pi[1].timeScale = 30000;
    pi[1].frameDuration = 1001;
    pi[2].type = kPiTerminate;
    reinterpret_cast<MovieDecoderHostStatus*>(base + 0x4000)->videoPiWrite = 2;
    std::string vpi = Run("CODEC VIEW DECVPI");
    EXPECT_NE(vpi.find("Host Write Index Pointer   : 2\r\nDecoder Read Index Pointer : 0\r\n"), std::string::npos) << vpi;
    EXPECT_NE(vpi.find("__   1 AVC BSF    True  00000BB8 00000000 00000000 00000000 00000000 False  30000/1001 "), std::string::npos) << vpi;
    EXPECT_NE(vpi.find("\x1b[05mW_   2 ---TERM--- False xxxxxxxxx"), std::string::npos) << vpi;
    EXPECT_NE(Run("CODEC VIEW DECAPI X").find(": Illegal argument(s)."), std::string::npos);
    EXPECT_NE(Run("CODEC VIEW DECAINFO A").find("Operation is not permitted now."), std::string::npos);
    EXPECT_NE(Run("CODEC VIEW DECAINFO M").find("*** Decode Audio Info. Table ***"), std::string::npos);

    // The effect table: a map wipe fading out names its pattern, picture and fade-out; a
    // zoom-in map wipe only its pattern.
    auto* effects = reinterpret_cast<EffectPiEntry*>(base + 0x8000);
    effects[0] = EffectPiEntry{};
    effects[0].type = 0x1020;
    effects[0].parameters[0] = 10;
    effects[0].parameters[3] = 1;
    effects[0].parameters[4] = 2;
    effects[1] = EffectPiEntry{};
    effects[1].type = 0x1100;
    effects[1].parameters[0] = 46;
    effects[1].parameters[4] = 2;
    MovieDecoderEffectInfo effect{area(0x8000, 2), area(0x8100, 4), area(0x8200, 4)};
    decoder->SetEffectParam(effect);
    std::string epi = Run("CODEC VIEW EPI");
    EXPECT_NE(epi.find("MAP_WIPE_FADE_OUT 00000000 00000000 00000000    DISSOLVE             BLACK_PICTURE    "
                       "H_WHITE_FADE_OUT\r\n"),
              std::string::npos)
        << epi;
    EXPECT_NE(epi.find("ZOOM_IN_MAP_WIPE  00000000 00000000 00000000    PAGE_TURN           \r\n"), std::string::npos)
        << epi;

    // The hex dumper: 20 bytes from an address ending in 3 take two lines; 300 bytes from a
    // boundary print the column heading twice.
    for (UInt32 i = 0; i < 20; ++i) base[0x1003 + i] = static_cast<UInt8>(0x41 + i);
    std::string two = Run("CODEC DUMP DECVES 3 20");
    EXPECT_NE(two.find(" :          41 42 43 44 45 46 47 48 49 4A 4B 4C 4D   "), std::string::npos) << two;
    EXPECT_NE(two.find(" : 4E 4F 50 51 52 53 54                              NOPQRST         \r\n"), std::string::npos)
        << two;
    EXPECT_EQ(count(Run("CODEC DUMP DECVES 0 300"), "Address  : 00 01 02"), 2u);
    delete decoder;
}

TEST_F(CodecConsoleTest, StillEncoderDumpsCoverSlotZeroThenSlotOne) {
    EXPECT_NE(Run("CODEC VIEW SENCINIT").find("Operation is not permitted now."), std::string::npos);
    auto* first = new StillEncoderIf();
    auto* second = new StillEncoderIf();
    StillEncoderIf::Param param{};
    param.w[StillEncoderIf::W_MODE] = 0;
    first->SetParam(&param);
    param.w[StillEncoderIf::W_MODE] = 3;
    second->SetParam(&param);
    std::string both = Run("CODEC VIEW SENCINIT");
    size_t zero = both.find("+ Type                 : 00000000h");
    size_t one = both.find("+ Type                 : 00000003h");
    EXPECT_NE(zero, std::string::npos) << both;
    EXPECT_NE(one, std::string::npos) << both;
    EXPECT_LT(zero, one) << both;
    delete first;
    std::string only = Run("CODEC VIEW SENCINIT");
    EXPECT_EQ(count(only, "*** Still Encoder Init Parameters ***"), 1u) << only;
    EXPECT_NE(only.find("+ Type                 : 00000003h"), std::string::npos) << only;
    std::string status = Run("CODEC VIEW SENC");  // no index words set: the state, then refused
    EXPECT_NE(status.find("+ Status               : Stop\r\nOperation is not permitted now."), std::string::npos)
        << status;
    delete second;
}

TEST_F(CodecConsoleTest, FillAndDumpReachTheAreasOfTheStillEncoderInSlotZero) {
    EXPECT_NE(Run("CODEC DUMP ENCSS ALL").find("Operation is not permitted now."), std::string::npos);
    constexpr UInt32 kPhys = 0x16200000;
    auto* base = static_cast<UInt8*>(hw::ram_ptr(kPhys, 0x3000));
    auto* still = new StillEncoderIf();
    StillEncoderIf::Param param{};
    param.w[StillEncoderIf::W_BUFFER] = reinterpret_cast<uintptr_t>(base);
    param.w[StillEncoderIf::W_BUFFER_SIZE] = 0x100;
    param.w[StillEncoderIf::W_TABLE] = reinterpret_cast<uintptr_t>(base + 0x1000);
    param.w[StillEncoderIf::W_ENTRIES] = 2;
    param.w[StillEncoderIf::W_READ_INDEX] = reinterpret_cast<uintptr_t>(base + 0x2000);
    param.w[StillEncoderIf::W_WRITE_INDEX] = reinterpret_cast<uintptr_t>(base + 0x2004);
    still->SetParam(&param);

    std::string info = Run("CODEC FILL ENCSINFO 5A 0 200");
    EXPECT_NE(info.find("*** Fill Encode Still Info. ****"), std::string::npos) << info;
    EXPECT_NE(info.find("Size : 176 ( 000000B0h ) Byte ] ***"), std::string::npos) << info;  // two records
    EXPECT_EQ(base[0x1000], 0x5A);
    EXPECT_EQ(base[0x1000 + 175], 0x5A);
    EXPECT_EQ(base[0x1000 + 176], 0);
    std::string stream = Run("CODEC FILL ENCSS 33 ALL");
    EXPECT_NE(stream.find("*** Fill Encode Still Stream Buffer ****"), std::string::npos) << stream;
    EXPECT_EQ(base[0xFF], 0x33);
    EXPECT_EQ(base[0x100], 0);
    const UInt8 word[4] = {0x78, 0x56, 0x34, 0x12};
    std::memcpy(base + 0x2004, word, sizeof word);
    std::string status = Run("CODEC DUMP SENCAVCON ALL");
    EXPECT_NE(status.find("*** Dump Encode Still AVcon Status Area ****"), std::string::npos) << status;
    EXPECT_NE(status.find("Size : 4 ( 00000004h ) Byte ] ***"), std::string::npos) << status;
    EXPECT_NE(status.find("78 56 34 12"), std::string::npos) << status;
    EXPECT_NE(Run("CODEC DUMP SENCHOST 4 4").find(": Offset is Too Large."), std::string::npos);
    delete still;
    EXPECT_NE(Run("CODEC FILL ENCSS 33 ALL").find("Operation is not permitted now."), std::string::npos);
}

TEST_F(CodecConsoleTest, LogViewsTranslationsAndEventLines) {
    std::string ids = Run("CODEC LOG VIEW 3");
    EXPECT_NE(ids.find("*** Codec Log ID ***"), std::string::npos) << ids;
    EXPECT_EQ(ids.find("*** Codec Log [ "), std::string::npos) << ids;
    std::string all = Run("CODEC LOG VIEW ALL");
    EXPECT_NE(all.find("*** Codec Log [ ipcm Send ] ***"), std::string::npos) << all;
    EXPECT_NE(all.find("*** Codec Log [ ipcm Receive ] ***"), std::string::npos) << all;
    EXPECT_EQ(Run("CODEC LOG VIEW 2"), all);
    std::string other = Run("CODEC LOG HELP 0 5 7 5A 1 2 0 0");
    EXPECT_NE(other.find("0'05.007\" : Undefined ( 0000005Ah ) 0001h 0002h ( 00000000h )"), std::string::npos)
        << other;
    // With the EVENT filter on, a movie decoder's construction is traced.
    Run("FLT CODEC EVENT ON");
    auto* decoder = new MovieDecoderIf();
    std::string made = m_link.read_until("Construct ( 00000000h )", kTimeout);
    EXPECT_NE(made.find("[MDecI/F][Event] Construct ( 00000000h )"), std::string::npos) << made;
    delete decoder;
    std::string gone = m_link.read_until("Destruct ( 00000000h )", kTimeout);
    EXPECT_NE(gone.find("[MDecI/F][Event] Destruct ( 00000000h )"), std::string::npos) << gone;
    Run("FLT CODEC EVENT OFF");
}

TEST_F(CodecConsoleTest, TheAvProcessorsDebugFileRequestsBecomeConsoleCommands) {
    sim::avcodec_raise_debug(codec::AVCON_DEBUG_OPEN, 0x1600A000, 0x2000, 0x01, 0x0007);
    std::string open = m_link.read_until("MON>", kTimeout);
    EXPECT_NE(open.find("IPCM::Open( 1600A000, 00002000, 0007, 01 )"), std::string::npos) << open;
    sim::avcodec_raise_debug(codec::AVCON_DEBUG_WRITE, 0x200, 0x400, 0, 0);
    std::string write = m_link.read_until("MON>", kTimeout);
    EXPECT_NE(write.find("IPCM::Write( 00000200, 00000400 )"), std::string::npos) << write;
    const CodecLog* received = CodecDrv::GetRecvLog();
    ASSERT_NE(received, nullptr);
    const CodecLog::Entry* last = received->GetEntry(received->GetCurrentEntry());
    EXPECT_EQ(last->code, static_cast<Int32>(codec::AVCON_DEBUG_WRITE));
    ASSERT_GE(last->dataSlot, 0);
    EXPECT_EQ(received->GetSlot(static_cast<UInt32>(last->dataSlot))->length, 16u);
}

TEST_F(CodecConsoleTest, DummyEventsGoThroughTheDriversDispatch) {
    std::string out = Run("CODEC DUMMYEVENT MDECOPEN");
    EXPECT_NE(out.find("MovieDecoderDrv CallBack Function not registered"), std::string::npos) << out;
    EXPECT_NE(Run("CODEC DUMMYEVENT NOSUCH").find(": Few argument(s)."), std::string::npos);
}

TEST_F(CodecConsoleTest, WithoutTheStoredFilterItemErrorsAndWarningsAreTraced) {
    Run("CODEC EEP");
    EXPECT_TRUE(CodecMonLib::m_filterFlag[CodecMonLib::kFilterError]);
    EXPECT_TRUE(CodecMonLib::m_filterFlag[CodecMonLib::kFilterWarning]);
    EXPECT_FALSE(CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug]);
    EXPECT_FALSE(CodecMonLib::m_filterFlag[CodecMonLib::kFilterCommand]);
    EXPECT_FALSE(CodecMonLib::m_filterFlag[CodecMonLib::kFilterEvent]);
    std::string group = Run("FLT CODEC LIST");
    EXPECT_NE(group.find("ERROR"), std::string::npos) << group;

    // A stored item sets the five filters from its bits 0-4 (the store runs for this part).
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    struct Stop {
        ~Stop() { Bkup_stop(); }
    } stop;
    struct Case {
        UInt8 bits;
        bool error, warning, debug, command, event;
    };
    for (const Case& c : {Case{0x1F, true, true, true, true, true}, Case{0x08, false, false, false, true, false}}) {
        ASSERT_GE(Bkup_write(CodecMonLib::kFilterItem, c.bits), 0);
        Run("CODEC EEP");
        EXPECT_EQ(CodecMonLib::m_filterFlag[CodecMonLib::kFilterError], c.error) << int(c.bits);
        EXPECT_EQ(CodecMonLib::m_filterFlag[CodecMonLib::kFilterWarning], c.warning) << int(c.bits);
        EXPECT_EQ(CodecMonLib::m_filterFlag[CodecMonLib::kFilterDebug], c.debug) << int(c.bits);
        EXPECT_EQ(CodecMonLib::m_filterFlag[CodecMonLib::kFilterCommand], c.command) << int(c.bits);
        EXPECT_EQ(CodecMonLib::m_filterFlag[CodecMonLib::kFilterEvent], c.event) << int(c.bits);
    }
}

}  // namespace codec_console_test

namespace codec_console_test {

struct Record {
    UInt32 main, sub, d0, d1, d2;
    bool operator==(const Record& o) const {
        return main == o.main && sub == o.sub && d0 == o.d0 && d1 == o.d1 && d2 == o.d2;
    }
};

Record record_at(UInt32 index) {
    const UInt8* r = log_template::m_pBuffer + index * 16;
    return Record{r[5], UInt32(r[6] | r[7] << 8), UInt32(r[8] | r[9] << 8), UInt32(r[10] | r[11] << 8),
                  UInt32(r[12] | r[13] << 8)};
}

// The records written since `index`, oldest first.
std::vector<Record> records_since(UInt32 index) {
    std::vector<Record> out;
    for (UInt32 i = index; i != log_template::m_pLogMngInfo->index; i = (i + 1) % log::GetTableNum()) {
        out.push_back(record_at(i));
    }
    return out;
}

std::ostream& operator<<(std::ostream& os, const Record& r) {
    return os << std::hex << r.main << "/" << r.sub << " " << r.d0 << " " << r.d1 << " " << r.d2;
}

TEST_F(CodecConsoleTest, CodecAndContentCopyRecordsInTheEventLog) {
    UInt32 start = log_template::m_pLogMngInfo->index;
    CodecMonLib::m_filterFlag[CodecMonLib::kFilterError] = false;
    CodecMonLib::LogError(CodecMonLib::kDriver, 0x5000000D, 58);
    CodecMonLib::LogCommand(CodecMonLib::kDummyAv, 0x1001, 0);  // the dummy AV side is never recorded
    ContentCopyLog::PutError(0x8B000301, 0x1002, 194);
    log::m_mask = 0;
    ContentCopyLog::PutBegin(0x1001);
    ContentCopyLog::PutEnd(0x1001, 0);
    ContentCopyLog::PutError(0x8B000302, 0x1001, 7);
    log::m_mask = 255;
    ContentCopyLog::PutEnd(0x1002, 0x00010002);
    std::vector<Record> written = records_since(start);
    std::vector<Record> expected = {{0x54, 0, 0x000D, 0x0000, 0x003A},   {151, 1, 0x8B00, 0x0301, 0},
                                    {151, 2, 0x1002, 194, 0},            {151, 1, 0x8B00, 0x0302, 0},
                                    {151, 2, 0x1001, 7, 0},              {151, 6, 0x1002, 0x0001, 0x0002}};
    EXPECT_EQ(written, expected);
}

}  // namespace codec_console_test
