#include "mpr/player/play_movie_ft_ctrl.h"

#include "flashbackup/backuplib/backup_lib.h"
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
            MonLib::PutStr(line, PlayerMcmd::m_errMsg);
            MonLib::PutCrLf(PlayerMcmd::m_errMsg);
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
