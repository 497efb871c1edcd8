#include "mpr/player/play_movie_ft_ctrl.h"

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/base_filter.h"
#include "mpr/player/play_movie_cam.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_ft_ctrl {
constexpr const char* kHead = "[PlayMovieFtCtrl] : ";

void Inf(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
}

constexpr const char* kMediaHead = "[PlayMovieFtCtrlMedia] : ";

void MediaInf(const char* text) {
    MonLib::PutStr(kMediaHead, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
}

void MediaDbg(const char* text) {
    MonLib::PutStr(kMediaHead, PlayerMcmd::DbgMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::DbgMsgFlag);
}

void ErrHex(const char* text, UInt32 code) {
    MonLib::PutStr(kHead, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::ErrMsgFlag);
    MonLib::PutHex(8, code, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::ErrMsgFlag);
}

void InfAddress(const char* text, const void* pointer) {
    MonLib::PutStr(kHead, PlayerMcmd::InfMsgFlag);
    MonLib::PutStr(text, PlayerMcmd::InfMsgFlag);
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(pointer)), PlayerMcmd::InfMsgFlag);
    MonLib::PutStr("\r\n", PlayerMcmd::InfMsgFlag);
}

MovieDecoderIf* MakeMovieDecoder() { return new MovieDecoderIf(); }

CodecAreaInfo AreaOf(const MemAreaInfo& area, UInt32 size) {
    CodecAreaInfo info{};
    info.topAddress = reinterpret_cast<uintptr_t>(area.logical);
    info.size = size;
    info.virtualPhysicalOffset = static_cast<Int64>(area.offset);
    return info;
}
}  // namespace play_movie_ft_ctrl

MovieDecoderIf* (*PlayMovieFtCtrl::mp_makeMovieDecoder)() = &play_movie_ft_ctrl::MakeMovieDecoder;
PlayMovieFtCtrl::MediaMaker PlayMovieFtCtrl::mp_makeFtCtrlMedia = nullptr;
PlayMovieFtCtrl::PlayEtcMaker PlayMovieFtCtrl::mp_makeMoviePlayEtc = nullptr;

Int32 PlayMovieFtCtrl::FilterEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                                   void* context) {
    auto* self = static_cast<PlayMovieFtCtrl*>(context);
    if (self == nullptr || self->mp_playMovie == nullptr) return 0;
    PlayMovieCam& owner = *self->mp_playMovie;
    if (owner.mp_filterCallback == nullptr) return 0;
    return static_cast<Int32>(owner.mp_filterCallback(static_cast<UInt32>(id), static_cast<UInt32>(event), param,
                                                      static_cast<UInt32>(size), sync, owner.mp_owner));
}

UInt32 PlayMovieFtCtrl::CreatePlayFilters() {
    if (mp_playMovie == nullptr) return PlayErr::kIllegalState;
    const UInt32 pbAppType = mp_playMovie->GetPbAppType();
    const bool on = PlayerMcmd::InfMsgFlag;
    if (pbAppType == PlayMovieCam::kPbAppTypeUnknown && mp_ftCtrlMedia != nullptr) {
        // A control handed in from outside (the tests' scripted graphs) stays as it is.
        CreateMovieDecoder();
        return 0;
    }
    MonLib::PutStr(play_movie_ft_ctrl::kHead, on);
    MonLib::PutStr("GetPbAppType() : MMgr PbAppType [", on);
    MonLib::PutDec(pbAppType, on);
    MonLib::PutStr("]\r\n", on);
    const int mediaType = MediaTypeOf(pbAppType);
    if (mediaType == kMediaNone) {
        MonLib::PutStr(play_movie_ft_ctrl::kHead, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("ERROR!! pbAppType : unknown type : ", PlayerMcmd::ErrMsgFlag);
        MonLib::PutDec(pbAppType, PlayerMcmd::ErrMsgFlag);
        MonLib::PutCrLf(PlayerMcmd::ErrMsgFlag);
        return PlayErr::kIllegalState;
    }
    CreateMovieDecoder();
    const bool reuse = mp_ftCtrlMedia != nullptr && mediaType == m_prevMediaType;
    if (SelectFtCtrlMedia(mediaType) != 0) return PlayErr::kIllegalState;
    if (!reuse) mp_ftCtrlMedia->createFilter();
    GetSpeedParamFromEeprom(mp_playMovie->GetDeviceType());
    return 0;
}

UInt32 PlayMovieFtCtrl::ConnectFilter(bool effectPlay) {
    if (mp_ftCtrlMedia == nullptr) return PlayErr::kIllegalState;
    return mp_ftCtrlMedia->ConnectFilter(effectPlay);
}

UInt32 PlayMovieFtCtrl::CreateMoviePlayEtc() {
    if (mp_moviePlayEtc != nullptr) {
        play_movie_ft_ctrl::Inf("MOVIE-PLAY-ETC has already existed\r\n");
        return 0;
    }
    if (mp_makeMoviePlayEtc == nullptr) {
        // Without the graph library the playback runs without side information.
        play_movie_ft_ctrl::Inf("MOVIE-PLAY-ETC is not made here\r\n");
        return 0;
    }
    void* etc = nullptr;
    const PlayEtcOps* ops = nullptr;
    const UInt32 result = mp_makeMoviePlayEtc(this, &etc, &ops);
    if (result != 0 || etc == nullptr || ops == nullptr) {
        MonLib::PutStr(play_movie_ft_ctrl::kHead, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("CreateMoviePlayEtc(): mp_moviePlayEtc->SetCallback: [0x", PlayerMcmd::ErrMsgFlag);
        MonLib::PutHex(8, result, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("]\r\n", PlayerMcmd::ErrMsgFlag);
        if (etc != nullptr && ops != nullptr && ops->destroy != nullptr) ops->destroy(etc);
        return PlayErr::kDecodeError;
    }
    play_movie_ft_ctrl::Inf("create [MOVIE-PLAY-ETC]\r\n");
    mp_moviePlayEtc = etc;
    mp_playEtcOps = ops;
    mb_ownsPlayEtc = true;
    return 0;
}

UInt32 PlayMovieFtCtrl::SetMoviePlayEtcParam() {
    if (mp_moviePlayEtc == nullptr || mp_playEtcOps == nullptr) return 0;
    if (mp_playEtcOps->setParam != nullptr) mp_playEtcOps->setParam(mp_moviePlayEtc, mp_movieDecoder, 128);
    return 0;
}

void PlayMovieFtCtrlMedia::SetPlayOutEntryId(bool valid, const EntryId& entryId) {
    mb_isPlayOutValid = valid;
    m_playOutEntryId = valid ? entryId : EntryId{0, 0, 0};
    const bool on = PlayerMcmd::DbgMsgFlag;
    play_movie_ft_ctrl::MediaDbg("SetPlayOutEntryId():\r\n");
    MonLib::PutStr("  - mb_isPlayOutValid [", on);
    MonLib::PutStr(valid ? "true" : "false", on);
    MonLib::PutStr("]\r\n  - m_playOutEntryId\r\n    - category [", on);
    MonLib::PutDec(m_playOutEntryId.category, on);
    MonLib::PutStr("]\r\n    - groupId [", on);
    MonLib::PutDec(m_playOutEntryId.groupId, on);
    MonLib::PutStr("]\r\n    - contentId [", on);
    MonLib::PutDec(m_playOutEntryId.contentId, on);
    MonLib::PutStr("]\r\n", on);
}

UInt32 PlayMovieFtCtrlMedia::Ready(bool, const EntryId&, bool, Int32, UInt32, Int64, bool) {
    play_movie_ft_ctrl::MediaInf("Ready() : no movie reader\r\n");
    return PlayErr::kIllegalState;
}

UInt32 PlayMovieFtCtrlMedia::GetNextEntryId(const EntryId&, bool, EntryId*) { return PlayErr::kIllegalState; }
UInt32 PlayMovieFtCtrlMedia::SetReadAttribute(bool, const EntryId&, bool, Int32, UInt32, Int64, bool) {
    return PlayErr::kIllegalState;
}
UInt32 PlayMovieFtCtrlMedia::ChgReadAttribute(Int32) { return PlayErr::kIllegalState; }
UInt32 PlayMovieFtCtrlMedia::GetCurrentEntryId(EntryId*) { return PlayErr::kIllegalState; }

UInt32 PlayMovieFtCtrlHdAvc::ConvertErrorCode(UInt32 code) {
    switch (code) {
    case 0:
        return 0;
    case 0x55000006:
        return PlayErr::kEntryNotFound;
    case 0x55000007:
        return PlayErr::kFileNotPlayable;
    case 0x5500000E:
        return PlayErr::kEntryUnreadable;
    default:
        return (code >> 24) == 0x5E ? PlayErr::kMediaError : PlayErr::kDecodeError;
    }
}

UInt32 PlayMovieFtCtrlMp4Dsc::ConvertErrorCode(UInt32 code) {
    switch (code) {
    case 0:
        return 0;
    case 0x54001016:
        return PlayErr::kEntryNotFound;
    case 0x54003024:
        return PlayErr::kFileNotPlayable;
    default:
        return (code >> 24) == 0x5D ? PlayErr::kMediaError : PlayErr::kDecodeError;
    }
}

PlayMovieFtCtrl::~PlayMovieFtCtrl() {
    // The filters first (their threads stop and drop their plugs), then the play-etc
    // manager (which takes its callback back from the decoder), then the decoder.
    if (mp_ftCtrlMedia != nullptr) {
        play_movie_ft_ctrl::Inf("delete [MOVIE-PLAY-CONTROL-FILTER-MEDIA]\r\n");
        delete mp_ftCtrlMedia;
    }
    if (mb_ownsPlayEtc && mp_playEtcOps != nullptr && mp_playEtcOps->destroy != nullptr)
        mp_playEtcOps->destroy(mp_moviePlayEtc);
    delete mp_movieDecoder;
}

int PlayMovieFtCtrl::MediaTypeOf(UInt32 pbAppType) {
    switch (pbAppType) {
    case 0:
        return kMediaAvcHd;
    case 1:
        return kMediaType3;
    case 2:
        return kMediaType1;
    case 3:
    case 4:
        return kMediaMp4;
    default:
        return kMediaNone;
    }
}

PlayMovieFtCtrlMedia* PlayMovieFtCtrl::NewFtCtrlMedia(int mediaType) {
    PlayMovieFtCtrlMedia* made = nullptr;
    switch (mediaType) {
    case kMediaAvcHd:
        play_movie_ft_ctrl::MediaInf("new PlayMovieFtCtrlHdAvc\r\n");
        if (mp_makeFtCtrlMedia != nullptr) made = mp_makeFtCtrlMedia(this, mediaType);
        return made != nullptr ? made : new PlayMovieFtCtrlHdAvcDsc(this);
    case kMediaMp4:
        play_movie_ft_ctrl::MediaInf("new PlayMovieFtCtrlMp4Dsc\r\n");
        if (mp_makeFtCtrlMedia != nullptr) made = mp_makeFtCtrlMedia(this, mediaType);
        return made != nullptr ? made : new PlayMovieFtCtrlMp4Dsc(this);
    default:
        MonLib::PutStr(play_movie_ft_ctrl::kMediaHead, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("ERROR!! mediaType : unknown type : ", PlayerMcmd::ErrMsgFlag);
        MonLib::PutDec(static_cast<UInt32>(mediaType), PlayerMcmd::ErrMsgFlag);
        MonLib::PutCrLf(PlayerMcmd::ErrMsgFlag);
        return nullptr;
    }
}

UInt32 PlayMovieFtCtrl::SelectFtCtrlMedia(int mediaType) {
    m_mediaType = mediaType;
    if (mp_ftCtrlMedia != nullptr) {
        if (m_mediaType == m_prevMediaType) return 0;
        play_movie_ft_ctrl::MediaInf("delete PlayMovieFtCtrlMedia\r\n");
        delete mp_ftCtrlMedia;
        mp_ftCtrlMedia = nullptr;
    }
    mp_ftCtrlMedia = NewFtCtrlMedia(m_mediaType);
    if (mp_ftCtrlMedia == nullptr) return PlayErr::kIllegalState;
    m_prevMediaType = m_mediaType;
    return 0;
}

UInt32 PlayMovieFtCtrl::ConvertErrorCode(UInt32 code) {
    switch (code) {
    case 0:
        return 0;
    case DecoderErr::ER_MOVIE_DECODE_FAILED:
    case DecoderErr::ER_MOVIE_DECODER_DEMUX_ERROR_STREAM:
        return PlayErr::kDecodeError;
    case DecoderErr::ER_MOVIE_DECODER_HW_ERROR:
        return PlayErr::kDecoderHwError;
    case 0x51000201:
        return PlayErr::kReadAccessError;
    case 0x51000202:
    case 0x51000302:
    case 0x51000303:
    case 0x51000304:
        return PlayErr::kUnsupportedStream;
    default:
        break;
    }
    switch (code >> 24) {
    case 0x50:
    case 0x51:
        return PlayErr::kDecodeError;
    case 0x5B:
        return PlayErr::kMediaError;
    default:
        return mp_ftCtrlMedia != nullptr ? mp_ftCtrlMedia->ConvertErrorCode(code) : PlayErr::kDecodeError;
    }
}

bool PlayMovieFtCtrl::IsBackwardSpeed(UInt32 speed) {
    switch (speed) {
    case PlayMovieCam::REVIEW_1:
    case PlayMovieCam::REVIEW_2:
    case PlayMovieCam::REVIEW_3:
    case PlayMovieCam::REVIEW_4:
    case PlayMovieCam::SLOW_RVS_1:
    case PlayMovieCam::SLOW_RVS_2:
    case PlayMovieCam::STEP_RVS:
    case PlayMovieCam::ISTEP_RVS:
    case PlayMovieCam::RVS:
        return true;
    default:
        return false;
    }
}

void PlayMovieFtCtrl::GetSpeedParamFromEeprom(UInt32 deviceType) {
    if (mp_playMovie == nullptr) return;
    constexpr UInt32 kSingleItem = 0x101FF00;
    constexpr UInt32 kAvcHdBase = 0x1010000;
    constexpr UInt32 kMp4Base = 0x1012800;
    constexpr UInt32 kStep = 0x100;
    bool single = false;
    UInt32 base = 0;
    if ((deviceType == 1 || deviceType == 7) && (m_mediaType == kMediaType1 || m_mediaType == kMediaAvcHd)) {
        single = true;
    } else if (m_mediaType == kMediaAvcHd) {
        base = kAvcHdBase;
    } else if (m_mediaType == kMediaMp4) {
        base = kMp4Base;
    } else if (m_mediaType == kMediaType3) {
        single = true;
    } else {
        const char* banner[] = {"******************************************************",
                                "******               ERROR                      ******",
                                "****** Func:GetSpeedParamFromEeprom             ******",
                                "****** m_mediaType is Illegal Value             ******",
                                "******************************************************"};
        for (const char* line : banner) {
            MonLib::PutStr(line, PlayerMcmd::ErrMsgFlag);
            MonLib::PutCrLf(PlayerMcmd::ErrMsgFlag);
        }
        return;
    }
    auto read = [&](UInt32 n, UInt8* value) {
        const UInt32 item = single ? kSingleItem : base + kStep * n;
        *value = 0;
        return BackupLib::GetEepData(item, 1, value) == 0 && *value != 0;
    };
    PlayMovieCam::PlaySpeed* table = mp_playMovie->m_playSpeedTbl;
    // Items 0-7: M and N of the four slow speeds; 8-39: M, N, SkipNum NTSC, SkipNum PAL
    // of the four cue and the four review speeds.
    const UInt32 slow[] = {PlayMovieCam::SLOW_FWD_1, PlayMovieCam::SLOW_FWD_2, PlayMovieCam::SLOW_RVS_1,
                           PlayMovieCam::SLOW_RVS_2};
    const UInt32 skip[] = {PlayMovieCam::CUE_1,    PlayMovieCam::CUE_2,    PlayMovieCam::CUE_3,
                           PlayMovieCam::CUE_4,    PlayMovieCam::REVIEW_1, PlayMovieCam::REVIEW_2,
                           PlayMovieCam::REVIEW_3, PlayMovieCam::REVIEW_4};
    UInt8 value = 0;
    for (UInt32 i = 0; i < 4; ++i) {
        if (read(2 * i, &value)) table[slow[i]].M = value;
        if (read(2 * i + 1, &value)) table[slow[i]].N = value;
    }
    for (UInt32 i = 0; i < 8; ++i) {
        if (read(8 + 4 * i, &value)) table[skip[i]].M = value;
        if (read(8 + 4 * i + 1, &value)) table[skip[i]].N = value;
    }
    const UInt32 tv = mp_playMovie->m_tvSystem;
    if (tv != PlayMovieCam::kNtsc && tv != PlayMovieCam::kPal) return;
    for (UInt32 i = 0; i < 8; ++i) {
        if (!read(8 + 4 * i + 2 + tv, &value)) continue;
        const bool review = i >= 4;
        table[skip[i]].SkipNum = review ? -static_cast<Int32>(value) : static_cast<Int32>(value);
    }
}

UInt32 PlayMovieFtCtrl::CreateMovieDecoder() {
    if (mp_movieDecoder != nullptr) {
        play_movie_ft_ctrl::InfAddress("MOVIE-DECODER has already existed   mp_movieDecoder : 0x", mp_movieDecoder);
        return 0;
    }
    mp_movieDecoder = mp_makeMovieDecoder();
    play_movie_ft_ctrl::InfAddress("create [MOVIE-DECODER] mp_movieDecoder: 0x", mp_movieDecoder);
    if (mp_movieDecoder == nullptr) return 0;
    if (mp_playMovie == nullptr) return 0;
    if (mp_playMovie->mp_filterCallback != nullptr) {
        const UInt32 registered = mp_movieDecoder->SetCallback(PlayMovieCam::kSrcDecoder, &FilterEvent, this);
        if (registered != 0) {
            MonLib::PutStr(play_movie_ft_ctrl::kHead, PlayerMcmd::ErrMsgFlag);
            MonLib::PutStr("!!! ERROR !!! CreateMovieDecoder(): mp_movieDecoder->SetCallback: (0x",
                           PlayerMcmd::ErrMsgFlag);
            MonLib::PutHex(8, registered, PlayerMcmd::ErrMsgFlag);
            MonLib::PutStr(")\r\n", PlayerMcmd::ErrMsgFlag);
        }
    }
    using play_movie_ft_ctrl::AreaOf;
    const PlayMovieCam& owner = *mp_playMovie;
    MovieDecoderMemInfo memory{};
    memory.videoPi = AreaOf(owner.GetArea(PlayMedia::kDecVideoPI), 128);
    memory.videoInfo = AreaOf(owner.GetArea(PlayMedia::kDecVideoInfo), 300);
    memory.videoEs = AreaOf(owner.GetArea(PlayMedia::kVideoES), owner.GetArea(PlayMedia::kVideoES).size);
    memory.audioPi = AreaOf(owner.GetArea(PlayMedia::kDecAudioPI), 128);
    memory.audioInfo = AreaOf(owner.GetArea(PlayMedia::kDecAudioInfo), 300);
    memory.audioEs = AreaOf(owner.GetArea(PlayMedia::kAudioES), owner.GetArea(PlayMedia::kAudioES).size);
    memory.hostStatus =
        AreaOf(owner.GetArea(PlayMedia::kMdecHostStatusArea), owner.GetArea(PlayMedia::kMdecHostStatusArea).size);
    memory.decStatus = AreaOf(owner.GetArea(PlayMedia::kMdecDecoderStatusArea),
                              owner.GetArea(PlayMedia::kMdecDecoderStatusArea).size);
    memory.videoCtrl = AreaOf(owner.GetArea(PlayMedia::kDecVideoCtrlInfo), 128);
    play_movie_ft_ctrl::Inf("Player -> MovieDecoder : InitMemory\r\n");
    mp_movieDecoder->InitMemory(memory);
    return 0;
}

UInt32 PlayMovieFtCtrl::SetDecoderEnterParam() {
    if (mp_movieDecoder == nullptr || mp_playMovie == nullptr) return PlayErr::kNotReady;
    const UInt8* enter = mp_playMovie->m_enterParam;
    return mp_movieDecoder->SetEnterParameters(enter[0], enter[1], enter[2]);
}

UInt32 PlayMovieFtCtrl::MovieDecoderControl(UInt32 command) {
    if (mp_movieDecoder == nullptr) return PlayErr::kNotReady;
    return mp_movieDecoder->Control(command);
}

UInt32 PlayMovieFtCtrl::MovieDecoderRun() {
    play_movie_ft_ctrl::Inf("Player >>> MovieDecoder : CMD_RUN\r\n");
    if (mp_movieDecoder == nullptr) return PlayErr::kNotReady;
    // A run the codec refuses is answered by the decoder itself (its run answer, then a
    // decode error with the refusal), so the owner only waits for those.
    mp_movieDecoder->Control(MovieDecoderIf::CMD_RUN);
    return 0;
}

UInt32 PlayMovieFtCtrl::MovieDecoderNextFrame() {
    play_movie_ft_ctrl::Inf("Player >>> MovieDecoder : CMD_NEXT_FRAME\r\n");
    if (mp_movieDecoder == nullptr) return PlayErr::kNotReady;
    return mp_movieDecoder->Control(MovieDecoderIf::CMD_NEXT_FRAME);
}

UInt32 PlayMovieFtCtrl::MovieDecoderStop() {
    play_movie_ft_ctrl::Inf("Player >>> MovieDecoder : CMD_STOP\r\n");
    const UInt32 refused =
        mp_movieDecoder == nullptr ? PlayErr::kNotReady : mp_movieDecoder->Control(MovieDecoderIf::CMD_STOP);
    if (refused == 0) return 0;
    // A stop the codec refuses (or a missing decoder) gives no stop answer: the owner's wait
    // for all stops counts the decoder's as done, as it counts a stop answered with a failure.
    play_movie_ft_ctrl::ErrHex("MovieDecoder::Control(CMD_STOP) 0x", refused);
    if (mp_playMovie != nullptr) mp_playMovie->callbackFromDecoderOkFlag = true;
    return refused;
}

UInt32 PlayMovieFtCtrl::EffectCommand(UInt32 command, const char* text, const char* failText) {
    play_movie_ft_ctrl::Inf(text);
    if (mp_movieDecoder == nullptr) return PlayErr::kNotReady;
    const UInt32 result = mp_movieDecoder->Control(command);
    if (result == 0) return 0;
    play_movie_ft_ctrl::ErrHex(failText, result);
    return ConvertErrorCode(result);
}

UInt32 PlayMovieFtCtrl::EffectClose() {
    return EffectCommand(MovieDecoderIf::CMD_EFFECT_CLOSE, "Player >>> MovieDecoder : CMD_EFFECT_CLOSE\r\n",
                         "MovieDecoder::Control(CMD_EFFECT_CLOSE) 0x");
}

UInt32 PlayMovieFtCtrl::EffectBreak() {
    return EffectCommand(MovieDecoderIf::CMD_EFFECT_BREAK, "Player >>> MovieDecoder : CMD_EFFECT_BREAK\r\n",
                         "MovieDecoder::Control(CMD_EFFECT_BREAK) 0x");
}

UInt32 PlayMovieFtCtrl::EffectRestart() {
    return EffectCommand(MovieDecoderIf::CMD_EFFECT_RESTART, "Player >>> MovieDecoder : CMD_EFFECT_RESTART\r\n",
                         "MovieDecoder::Control(CMD_EFFECT_RESTART) 0x");
}

UInt32 PlayMovieFtCtrl::SetEffectParam() {
    if (mp_movieDecoder == nullptr || mp_playMovie == nullptr) return PlayErr::kNotReady;
    MovieDecoderEffectInfo info{};
    const MemAreaInfo& pi = mp_playMovie->GetArea(PlayMedia::kEffectPi);
    const MemAreaInfo& host = mp_playMovie->GetArea(PlayMedia::kEffectHost2mdec);
    const MemAreaInfo& decoder = mp_playMovie->GetArea(PlayMedia::kEffectMdec2host);
    info.piTable = play_movie_ft_ctrl::AreaOf(pi, 256);
    info.hostStatus = play_movie_ft_ctrl::AreaOf(host, host.size);
    info.decoderStatus = play_movie_ft_ctrl::AreaOf(decoder, decoder.size);
    play_movie_ft_ctrl::Inf("Player -> MovieDecoder : SetEffectParam\r\n");
    UInt32 result = mp_movieDecoder->SetEffectParam(info);
    if (result != 0) {
        play_movie_ft_ctrl::ErrHex("MovieDecoder::SetEffectParam() 0x", result);
        return ConvertErrorCode(result);
    }
    play_movie_ft_ctrl::Inf("Player >>> MovieDecoder : CMD_EFFECT_OPEN\r\n");
    result = mp_movieDecoder->Control(MovieDecoderIf::CMD_EFFECT_OPEN);
    if (result != 0) {
        play_movie_ft_ctrl::ErrHex("MovieDecoder::Control(CMD_EFFECT_OPEN) 0x", result);
        return ConvertErrorCode(result);
    }
    return 0;
}

UInt32 PlayMovieFtCtrl::Ready(bool useGivenStart, const PlayMovieFtCtrlMedia::EntryId& entryId, bool continuous,
                              Int32 skipNum, UInt32 codingType, Int64 start, bool updateResume) {
    if (mp_ftCtrlMedia == nullptr) return PlayErr::kIllegalState;
    return mp_ftCtrlMedia->Ready(useGivenStart, entryId, continuous, skipNum, codingType, start, updateResume);
}

void PlayMovieFtCtrl::SetPlayOutEntryId(bool valid, const PlayMovieFtCtrlMedia::EntryId& entryId) {
    if (mp_ftCtrlMedia != nullptr) mp_ftCtrlMedia->SetPlayOutEntryId(valid, entryId);
}

UInt32 PlayMovieFtCtrl::GetNextEntryId(const PlayMovieFtCtrlMedia::EntryId& entryId, bool forward,
                                       PlayMovieFtCtrlMedia::EntryId* next) {
    if (mp_ftCtrlMedia == nullptr) return PlayErr::kIllegalState;
    return mp_ftCtrlMedia->GetNextEntryId(entryId, forward, next);
}

UInt32 PlayMovieFtCtrl::IsReverseStartFromEnd() {
    return mp_ftCtrlMedia == nullptr ? 0 : mp_ftCtrlMedia->IsReverseStartFromEnd();
}

void PlayMovieFtCtrl::SetReadFilters(BaseFilter* reader, BaseFilter* demux) {
    mp_movieReader = reader;
    mp_demux = demux;
}

UInt32 PlayMovieFtCtrl::ReaderCommand(UInt32 command, const char* text, bool answerResult) {
    play_movie_ft_ctrl::Inf(text);
    if (mp_movieReader == nullptr) return PlayErr::kNotReady;
    const UInt32 result = mp_movieReader->Control(command);
    return answerResult ? result : 0;
}

UInt32 PlayMovieFtCtrl::MovieReaderCancel() { return ReaderCommand(0x1002, "Player >>> MovieReader : CMD_CANCEL\r\n", true); }
UInt32 PlayMovieFtCtrl::MovieReaderRun() { return ReaderCommand(0x1003, "Player >>> MovieReader : CMD_RUN\r\n", false); }
UInt32 PlayMovieFtCtrl::MovieReaderStop() { return ReaderCommand(0x1004, "Player >>> MovieReader : CMD_STOP\r\n", false); }
UInt32 PlayMovieFtCtrl::MovieReaderPause() { return ReaderCommand(0x1005, "Player >>> MovieReader : CMD_PAUSE\r\n", false); }
UInt32 PlayMovieFtCtrl::MovieReaderPauseRelease() {
    return ReaderCommand(0x1006, "Player >>> MovieReader : CMD_PAUSE_RELEASE\r\n", false);
}
UInt32 PlayMovieFtCtrl::MovieReaderClear() { return ReaderCommand(0x1007, "Player >>> MovieReader : CMD_CLEAR\r\n", true); }

UInt32 PlayMovieFtCtrl::DemuxRun() {
    play_movie_ft_ctrl::Inf("Player >>> Demux : CMD_DMX_RUN\r\n");
    if (mp_demux == nullptr) return PlayErr::kNotReady;
    mp_demux->Control(4);
    return 0;
}

UInt32 PlayMovieFtCtrl::DemuxStop() {
    play_movie_ft_ctrl::Inf("Player >>> Demux : CMD_DMX_STOP\r\n");
    if (mp_demux == nullptr) return PlayErr::kNotReady;
    mp_demux->Control(5);
    return 0;
}

UInt32 PlayMovieFtCtrl::StopAllFilters() {
    MovieDecoderStop();
    DemuxStop();
    return ReaderCommand(0x1004, "Player >>> MovieReader : CMD_STOP\r\n", true);
}

UInt32 PlayMovieFtCtrl::SetEditDivideEntryId(const PlayMovieFtCtrlMedia::EntryId& entryId) {
    const bool on = PlayerMcmd::InfMsgFlag;
    play_movie_ft_ctrl::Inf("Player -> MovieReader : SetEditDivideEntryId\r\n");
    MonLib::PutStr("  : entryId [", on);
    MonLib::PutDec(entryId.category, on);
    MonLib::PutStr(":", on);
    MonLib::PutDec(entryId.groupId, on);
    MonLib::PutStr(":", on);
    MonLib::PutDec(entryId.contentId, on);
    MonLib::PutStr("]\r\n", on);
    if (mp_movieReader == nullptr) return PlayErr::kNotReady;
    UInt32 result = mp_ftCtrlMedia != nullptr ? mp_ftCtrlMedia->SetEditDivideEntryId(entryId) : 0;
    if (result != 0) {
        play_movie_ft_ctrl::ErrHex("BaseMovieReaderFilter::SetEditDivideEntryId() 0x", result);
        return ConvertErrorCode(result);
    }
    play_movie_ft_ctrl::Inf("Player >>> MovieReader : CMD_GET_EDIT_DIVIDE_INFO\r\n");
    result = mp_movieReader->Control(0x1009);
    if (result != 0) {
        play_movie_ft_ctrl::ErrHex("BaseMovieReaderFilter::Control(CMD_GET_EDIT_DIVIDE_INFO) 0x", result);
        return ConvertErrorCode(result);
    }
    return 0;
}

void PlayMovieFtCtrl::SetMoviePlayEtc(void* etc, const PlayEtcOps* ops) {
    mp_moviePlayEtc = etc;
    mp_playEtcOps = ops;
}

UInt32 PlayMovieFtCtrl::FlushMoviePlayEtc() {
    play_movie_ft_ctrl::Inf("Player >>> MoviePlayEtc : EVENT_FACTOR_FLUSH\r\n");
    if (mp_moviePlayEtc == nullptr || mp_playEtcOps == nullptr) return PlayErr::kNotReady;
    mp_playEtcOps->postEvent(mp_moviePlayEtc, 11);
    return 0;
}

void PlayMovieFtCtrl::InitVpiSyncInfoTable(bool lastFullFrame) {
    if (mp_moviePlayEtc != nullptr && mp_playEtcOps != nullptr)
        mp_playEtcOps->initVpiSyncInfoTable(mp_moviePlayEtc, lastFullFrame);
}

UInt32 PlayMovieFtCtrl::SetPlayFormatType() {
    if (m_mediaType < kMediaType1 || m_mediaType > kMediaMp4) return PlayErr::kIllegalState;
    if (mp_moviePlayEtc != nullptr && mp_playEtcOps != nullptr)
        mp_playEtcOps->setPlayFormat(mp_moviePlayEtc, m_mediaType == kMediaAvcHd ? 1 : 0);
    return 0;
}

UInt32 PlayMovieFtCtrl::InitDecoderTable() {
    if (mp_movieDecoder == nullptr || mp_playMovie == nullptr) return PlayErr::kNotReady;
    // The tables live in the decoder's status areas: a memory table without them is refused
    // rather than written through.
    if (mp_playMovie->GetArea(PlayMedia::kMdecHostStatusArea).logical == nullptr ||
        mp_playMovie->GetArea(PlayMedia::kMdecDecoderStatusArea).logical == nullptr) {
        MonLib::PutStr(play_movie_ft_ctrl::kHead, PlayerMcmd::ErrMsgFlag);
        MonLib::PutStr("InitDecoderTable() : no decoder status areas\r\n", PlayerMcmd::ErrMsgFlag);
        return PlayErr::kNotReady;
    }
    return mp_movieDecoder->InitTable();
}

UInt32 PlayMovieFtCtrl::SetDecoderRunParam() {
    if (mp_movieDecoder == nullptr || mp_playMovie == nullptr) return PlayErr::kNotReady;
    const UInt32 speed = mp_playMovie->m_pbSpeed;
    const PlayMovieCam::PlaySpeed& row = mp_playMovie->m_playSpeedTbl[speed < PlayMovieCam::kSpeedTblNum ? speed : 0];
    MovieDecoderRunParam param{};
    param.videoDecodeType = row.codingType == 1 ? 1 : 0;
    play_movie_ft_ctrl::Inf(param.videoDecodeType == 1 ? "  RunParam : [ONLY_I]\r\n" : "  RunParam : [Full_Frame]\r\n");
    param.playDirection = IsBackwardSpeed(speed) ? 1 : 0;
    play_movie_ft_ctrl::Inf(param.playDirection == 1 ? "Direction[BACKWARD]\r\n" : "Direction[FORWARD]\r\n");
    param.playSpeedM = row.M;
    param.playSpeedN = row.N;
    param.startThreshold = 24;
    param.needErrorStop = 0;
    return mp_movieDecoder->SetRunParam(param, 0);
}

void PlayMovieFtCtrl::AdoptFtCtrlMedia(PlayMovieFtCtrlMedia* media, int mediaType) {
    if (mp_ftCtrlMedia != media) delete mp_ftCtrlMedia;
    mp_ftCtrlMedia = media;
    m_mediaType = mediaType;
    m_prevMediaType = mediaType;
}

UInt32 PlayMovieFtCtrl::SetDecoderChangeSpeedParam(UInt32 m, UInt32 n) {
    if (mp_movieDecoder == nullptr) return PlayErr::kNotReady;
    return mp_movieDecoder->SetChangeSpeedParam(m, n);
}

UInt32 PlayMovieFtCtrl::SetReadAttribute(bool useGivenStart, const PlayMovieFtCtrlMedia::EntryId& entryId,
                                         bool continuous, Int32 skipNum, UInt32 codingType, Int64 start,
                                         bool updateResume) {
    if (mp_ftCtrlMedia == nullptr) return PlayErr::kIllegalState;
    return mp_ftCtrlMedia->SetReadAttribute(useGivenStart, entryId, continuous, skipNum, codingType, start,
                                            updateResume);
}

UInt32 PlayMovieFtCtrl::ChgReadAttribute(Int32 offset) {
    return mp_ftCtrlMedia == nullptr ? PlayErr::kIllegalState : mp_ftCtrlMedia->ChgReadAttribute(offset);
}

UInt32 PlayMovieFtCtrl::GetCurrentEntryId(PlayMovieFtCtrlMedia::EntryId* entry) {
    return mp_ftCtrlMedia == nullptr ? PlayErr::kIllegalState : mp_ftCtrlMedia->GetCurrentEntryId(entry);
}

UInt32 PlayMovieFtCtrl::ClearInfoTable() {
    return mp_ftCtrlMedia == nullptr ? PlayErr::kIllegalState : mp_ftCtrlMedia->ClearInfoTable();
}

void PlayMovieFtCtrl::setResumeInfo(const UInt32 resumeInfo[12]) {
    if (mp_moviePlayEtc != nullptr && mp_playEtcOps != nullptr && mp_playEtcOps->setResumeInfo != nullptr) {
        play_movie_ft_ctrl::Inf("Player >>> PlayEtc : SetResumeInfo\r\n");
        mp_playEtcOps->setResumeInfo(mp_moviePlayEtc, resumeInfo);
        return;
    }
    const bool on = PlayerMcmd::ErrMsgFlag;
    MonLib::PutStr("*****************************************************\r\n", on);
    MonLib::PutStr("setResumeInfo is called. But PlayEtc doesn't exist!!\r\n", on);
    MonLib::PutStr("*****************************************************\r\n", on);
}
