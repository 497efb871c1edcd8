#include "mpr/filter/demux/hdavc/hdavc_demultiplex_mcmd.h"

#include <cctype>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/demux/hdavc/hdavc_demultiplex_filter.h"

HdAvcDemultiplexFilter* volatile HdAvcDemultiplexMcmd::mp_dmx = nullptr;
UInt32 HdAvcDemultiplexMcmd::m_processUnit = 0;
bool HdAvcDemultiplexMcmd::m_monFlagErr = false;
bool HdAvcDemultiplexMcmd::m_monFlagInfo = false;
bool HdAvcDemultiplexMcmd::m_monFlagFuncInOut = false;
bool HdAvcDemultiplexMcmd::m_monFlagPacketHeader = false;
bool HdAvcDemultiplexMcmd::m_monFlagPesHeader = false;
bool HdAvcDemultiplexMcmd::m_monFlagAudio = false;
const char* const HdAvcDemultiplexMcmd::m_strHdAvcDmx = "[HDAVC-DMX]";
const char* const HdAvcDemultiplexMcmd::m_strHdAvcDmxCmd = "HDAVCD";
const MonCmdTbl HdAvcDemultiplexMcmd::m_cmdSubTblHdAvcDemultiplexMcmd[4] = {
    {"INFO", &HdAvcDemultiplexMcmd::Info, "TEST HdAvcDemultiplexMcmd"},
    {"unit", &HdAvcDemultiplexMcmd::Unit, "VideoInfo,AudioInfo Output Unit"},
    {"err", &HdAvcDemultiplexMcmd::Err, "Demux Error Test"},
    {nullptr, nullptr, nullptr}};
MonFltTbl HdAvcDemultiplexMcmd::m_hdAvcDemultiplexMcmdFilter[7] = {
    {"Error", &HdAvcDemultiplexMcmd::m_monFlagErr},          {"Info", &HdAvcDemultiplexMcmd::m_monFlagInfo},
    {"Func", &HdAvcDemultiplexMcmd::m_monFlagFuncInOut},     {"pkthdr", &HdAvcDemultiplexMcmd::m_monFlagPacketHeader},
    {"peshdr", &HdAvcDemultiplexMcmd::m_monFlagPesHeader},   {"audio", &HdAvcDemultiplexMcmd::m_monFlagAudio},
    {nullptr, nullptr}};

namespace {

void mcmd_line(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void mcmd_text(const char* label, const char* text) {
    MonLib::PutStr(label);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

const char* video_codec(UInt32 type) {
    switch (type) {
    case VIDEO_CODEC_MPEG_1: return "VIDEO_CODEC_MPEG_1";
    case VIDEO_CODEC_MPEG_2: return "VIDEO_CODEC_MPEG_2";
    case VIDEO_CODEC_MPEG_4: return "VIDEO_CODEC_MPEG_4";
    case VIDEO_CODEC_AVC: return "VIDEO_CODEC_AVC";
    case VIDEO_CODEC_AVC_BSF: return "VIDEO_CODEC_AVC_BSF";
    default: return "UNKOWN VIDEO CODEC";
    }
}

const char* audio_codec(UInt32 type) {
    switch (type) {
    case AUDIO_CODEC_DOLBY_AC3: return "AUDIO_CODEC_DOLBY_AC3";
    case AUDIO_CODEC_LPCM: return "AUDIO_CODEC_LPCM";
    case AUDIO_CODEC_AAC_24KHZ: return "AUDIO_CODEC_AAC_24KHZ";
    case AUDIO_CODEC_AAC_48KHZ: return "AUDIO_CODEC_AAC_48KHZ";
    default: return "UNKOWN AUDIO CODEC";
    }
}

bool same_text(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

}  // namespace

void HdAvcDemultiplexMcmd::SetLevel(int level) {
    const bool on = level >= 1 && level <= 4;
    m_monFlagErr = on;
    m_monFlagInfo = on && level >= 2;
    m_monFlagAudio = m_monFlagPacketHeader = m_monFlagPesHeader = on && level >= 3;
    m_monFlagFuncInOut = level == 4;
}

void HdAvcDemultiplexMcmd::Init() {
    UInt8 level = 0;
    const UInt32 rc = BackupLib::GetEepData(kLevelItem, 1, &level);
    SetLevel(rc == 0 ? level : 0);
    MonLib::AddFilterGroup(m_strHdAvcDmxCmd, m_hdAvcDemultiplexMcmdFilter);
    MonLib::AddCmd(m_strHdAvcDmxCmd, &HdAvcDemultiplexMcmd::MonHdAvcDemultiplex,
                   "HdAvcDemultiplexFilter Monitor Command\r\n");
}

int HdAvcDemultiplexMcmd::MonHdAvcDemultiplex(long argc, char** argv) {
    for (long i = 0; i < argc; ++i) {
        if (i > 0) MonLib::PutStr(" ");
        MonLib::PutStr(argv[i]);
    }
    MonLib::PutCrLf();
    return MonLib::ExecSubCmd(m_cmdSubTblHdAvcDemultiplexMcmd, argc - 1, argv + 1);
}

int HdAvcDemultiplexMcmd::Info(long, char**) {
    HdAvcDemultiplexFilter* dmx = mp_dmx;
    if (dmx == nullptr) {
        MonLib::PutStr("HdAvcDemultiplexFilter is not Create.");
        MonLib::PutCrLf();
        return 1;
    }
    const bool info = m_monFlagInfo;
    m_monFlagInfo = true;
    dmx->Dump();
    m_monFlagInfo = info;
    return 1;
}

int HdAvcDemultiplexMcmd::Unit(long argc, char** argv) {
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    bool known = true;
    if (same_text(argv[1], "EPU")) m_processUnit = 0;
    else if (same_text(argv[1], "PES")) m_processUnit = 1;
    else {
        MonLib::PutStr("hdavc unit epu/pes");
        MonLib::PutCrLf();
        known = false;
    }
    mcmd_text("current process unit : ", m_processUnit == 0 ? "EPU" : "PES");
    return known ? 1 : 0;
}

int HdAvcDemultiplexMcmd::Err(long, char**) {
    HdAvcDemultiplexFilter* dmx = mp_dmx;
    if (dmx == nullptr) {
        MonLib::PutStr("HdAvcDemultiplexFilter is not Create.");
        MonLib::PutCrLf();
        return 1;
    }
    dmx->ArmErrorInjection();
    return 1;
}

void HdAvcDemultiplexMcmd::DumpDmxInfo(const HdAvcDmxInfo& info) {
    MonLib::PutStr("--- [DMX Info] ----------------------");
    MonLib::PutCrLf();
    mcmd_text("InfoType           : ", info.InfoType == HdAvcDmxInfo::NORMAL  ? "NORMAL"
                                      : info.InfoType == HdAvcDmxInfo::ERROR ? "ERROR"
                                                                             : "UNKOWN");
    mcmd_line("size               : ", info.size);
    mcmd_line("VideoPid           : ", info.VideoPid);
    mcmd_text("m_typeOfVideo      : ", video_codec(info.m_typeOfVideo));
    mcmd_line("AudioPid           : ", info.AudioPid);
    mcmd_text("m_typeOfAudio      : ", audio_codec(info.m_typeOfAudio));
    mcmd_text("b_audioEnable      : ", info.b_audioEnable ? "true" : "false");
    mcmd_line("videoFrameDuration : ", info.videoFrameDuration);
    mcmd_text("b_demuxEnd         : ", info.b_demuxEnd ? "true" : "false");
    mcmd_text("b_onlyI            : ", info.b_onlyI ? "true" : "false");
    mcmd_text("b_bufferDiscontinuity : ", info.b_bufferDiscontinuity ? "true" : "false");
}
