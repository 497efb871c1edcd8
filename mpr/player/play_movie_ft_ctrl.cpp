#include "mpr/player/play_movie_ft_ctrl.h"

#include "mpr/player/play_movie_cam.h"
#include "mpr/player/player.h"
#include "mpr/utils/mon_lib.h"

namespace play_movie_ft_ctrl {
constexpr const char* kHead = "[PlayMovieFtCtrl] : ";

void Inf(const char* text) {
    MonLib::PutStr(kHead, PlayerMcmd::m_infMsg);
    MonLib::PutStr(text, PlayerMcmd::m_infMsg);
}

constexpr const char* kMediaHead = "[PlayMovieFtCtrlMedia] : ";

void MediaInf(const char* text) {
    MonLib::PutStr(kMediaHead, PlayerMcmd::m_infMsg);
    MonLib::PutStr(text, PlayerMcmd::m_infMsg);
}
}  // namespace play_movie_ft_ctrl

void PlayMovieFtCtrlMedia::SetPlayOutEntryId(bool valid, const EntryId& entryId) {
    mb_isPlayOutValid = valid;
    m_playOutEntryId = entryId;
}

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
    if (mp_ftCtrlMedia != nullptr) {
        play_movie_ft_ctrl::Inf("delete [MOVIE-PLAY-CONTROL-FILTER-MEDIA]\r\n");
        delete mp_ftCtrlMedia;
    }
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
    switch (mediaType) {
    case kMediaAvcHd:
        play_movie_ft_ctrl::MediaInf("new PlayMovieFtCtrlHdAvc\r\n");
        return new PlayMovieFtCtrlHdAvcDsc(this);
    case kMediaMp4:
        play_movie_ft_ctrl::MediaInf("new PlayMovieFtCtrlMp4Dsc\r\n");
        return new PlayMovieFtCtrlMp4Dsc(this);
    default:
        MonLib::PutStr(play_movie_ft_ctrl::kMediaHead, PlayerMcmd::m_errMsg);
        MonLib::PutStr("ERROR!! mediaType : unknown type : ", PlayerMcmd::m_errMsg);
        MonLib::PutDec(static_cast<UInt32>(mediaType), PlayerMcmd::m_errMsg);
        MonLib::PutCrLf(PlayerMcmd::m_errMsg);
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
