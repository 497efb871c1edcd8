#include "mpr/etc/movie_play_others_mgr.h"

#include <cstring>

namespace movie_play_others_mgr {

constexpr const char* kVideoCodecText[] = {"MPEG-2", "MPEG-4", "AVC", "Others", "Unknown"};
constexpr const char* kAspectText[] = {"4:3", "16:9", "Others", "Unknown"};
constexpr const char* kAudioCodecText[] = {"Dolby AC-3", "Linear PCM", "AAC", "Others", "Unknown"};
constexpr UInt32 kUnknown = 0xFFFFFFFFu;

void Put(const char* text) {
    if (EtcMonLib::m_filterFlag[EtcMonLib::kPEvent]) MonLib::PutStr(text);
}
void PutNumber(UInt32 value) {
    if (EtcMonLib::m_filterFlag[EtcMonLib::kPEvent]) MonLib::PutDec(value);
}
void PutId(const char* label, UInt32 value) {
    Put(label);
    if (value == kUnknown) {
        Put("Unknown");
    } else {
        PutNumber(value);
    }
    Put("]\r\n");
}

}  // namespace movie_play_others_mgr

UInt32 OthersMap::VideoCodec(Int32 raw) {
    switch (raw) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    case 254:
        return 4;
    default:
        return 3;
    }
}

UInt32 OthersMap::AspectRatio(UInt32 raw) {
    switch (raw) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return 2;
    default:
        return 3;
    }
}

UInt32 OthersMap::VideoFormat(UInt32 raw) { return raw >= 16 && raw <= 23 ? (raw <= 18 ? raw - 11 : 23 - raw) : 8; }

UInt32 OthersMap::AudioCodec(Int32 raw) {
    switch (raw) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    case 254:
        return 4;
    default:
        return 3;
    }
}

UInt32 OthersMap::AudioChannels(UInt32 raw) { return raw == 255 ? movie_play_others_mgr::kUnknown : raw; }

MoviePlayOthersMgr::MoviePlayOthersMgr(MoviePlayEtc* owner)
    : MoviePlayUnitMgr<OthersEntry>(owner, "MoviePlayOthersMgr", EtcMonLib::kOthers) {
    Line("Construct");
}

MoviePlayOthersMgr::~MoviePlayOthersMgr() { Line("Destruct"); }

OthersEntry MoviePlayOthersMgr::MakeEntry(const VpiSyncInfo& info) {
    OthersEntry entry{};
    entry.state = info.state;
    entry.startField = info.startField;
    entry.videoCoding = static_cast<Int32>(info.videoCoding);
    entry.aspectRatio = info.aspectRatio;
    entry.horizontalSize = static_cast<UInt32>(info.horizontalSize);
    entry.verticalSize = static_cast<UInt32>(info.verticalSize);
    entry.videoFormat = info.videoFormat;
    entry.audioCoding = static_cast<Int32>(info.audioCoding);
    entry.audioChannels = info.audioChannels;
    entry.photoMovie = info.photoMovie;
    entry.titleProtect = info.titleProtect;
    std::memcpy(entry.entryId, info.entryId, sizeof(entry.entryId));
    entry.position = info.position;
    entry.deleteProhibit = info.deleteProhibit;
    std::memcpy(entry.directoryName, info.directoryName, sizeof(entry.directoryName));
    std::memcpy(entry.fileName, info.fileName, sizeof(entry.fileName));
    entry.directoryName[8] = '\0';
    entry.fileName[12] = '\0';
    return entry;
}

void MoviePlayOthersMgr::Publish() {
    using namespace movie_play_others_mgr;
    if (!mb_haveCurrent) return;
    UInt32 oldVideo[Others::kVideoWords], oldAudio[Others::kAudioWords], oldEntry[Others::kEntryIdWords];
    UInt8 oldFile[Others::kFileInfoBytes], oldEdit[Others::kEditBytes];
    m_record.GetVideoInfo(oldVideo);
    m_record.GetAudioInfo(oldAudio);
    m_record.GetEntryId(oldEntry);
    m_record.GetFileInfo(oldFile);
    m_record.GetEditInfo(oldEdit);

    UInt32 video[Others::kVideoWords];
    std::memcpy(video, oldVideo, sizeof(video));
    video[kCodec] = OthersMap::VideoCodec(m_current.videoCoding);
    video[kAspect] = OthersMap::AspectRatio(m_current.aspectRatio);
    video[kHorizontal] = m_current.horizontalSize;
    video[kVertical] = m_current.verticalSize;
    video[kFormat] = OthersMap::VideoFormat(m_current.videoFormat);
    const UInt32 audio[Others::kAudioWords] = {OthersMap::AudioCodec(m_current.audioCoding),
                                               OthersMap::AudioChannels(m_current.audioChannels)};
    UInt8 file[Others::kFileInfoBytes];
    std::memcpy(file, m_current.directoryName, 9);
    std::memcpy(file + 9, m_current.fileName, 13);
    const UInt32 place = m_current.position & 3;
    const UInt8 edit[Others::kEditBytes] = {static_cast<UInt8>(place & 1), static_cast<UInt8>(place >> 1),
                                            m_current.photoMovie, m_current.titleProtect, m_current.deleteProhibit};
    m_record.SetVideoInfo(video);
    m_record.SetAudioInfo(audio);
    m_record.SetEntryId(m_current.entryId);
    m_record.SetFileInfo(file);
    m_record.SetEditInfo(edit);

    if (video[kCodec] != oldVideo[kCodec] || video[kAspect] != oldVideo[kAspect] ||
        video[kHorizontal] != oldVideo[kHorizontal] || video[kVertical] != oldVideo[kVertical] ||
        video[kFormat] != oldVideo[kFormat]) {
        Put("[Video] ");
        Put(kVideoCodecText[video[kCodec]]);
        Put(" ");
        Put(kAspectText[video[kAspect]]);
        Put("\r\n");
        UInt32 payload[6] = {0, video[kCodec], video[kAspect], video[kHorizontal], video[kVertical], video[kFormat]};
        Callback(MoviePlayEtc::MPETC_CB_CHANGE_VIDEO_INFO, payload, sizeof(payload));
    }
    if (audio[0] != oldAudio[0] || audio[1] != oldAudio[1]) {
        Put("[Audio] ");
        Put(kAudioCodecText[audio[0]]);
        Put(" (");
        if (audio[1] == kUnknown) {
            Put("Ch. Num. Unknown");
        } else {
            PutNumber(audio[1]);
            Put(" ch.");
        }
        Put(")\r\n");
        UInt32 payload[3] = {0, audio[0], audio[1]};
        Callback(MoviePlayEtc::MPETC_CB_CHANGE_AUDIO_INFO, payload, sizeof(payload));
    }
    if (std::memcmp(oldEntry, m_current.entryId, sizeof(oldEntry)) != 0 || oldEdit[4] != edit[4] ||
        std::memcmp(oldFile, file, sizeof(file)) != 0) {
        Put("[EntryID] \r\n");
        PutId("  category  = [", m_current.entryId[0]);
        PutId("  groupId   = [", m_current.entryId[1]);
        PutId("  contentId = [", m_current.entryId[2]);
        Put("[File Info] \r\n dirName : ");
        Put(m_current.directoryName);
        Put("\r\n fileName : ");
        Put(m_current.fileName);
        Put("\r\n");
        UInt8 payload[40] = {};
        std::memcpy(payload + 4, m_current.entryId, 12);
        std::memcpy(payload + 16, file, 22);
        payload[38] = edit[4];
        Callback(MoviePlayEtc::MPETC_CB_CHANGE_ENTRY_ID, payload, sizeof(payload));
    }
}
