// The VIEW dumps of the playback sub-managers and of the recording time code.
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "mpr/etc/etc_mcmd.h"
#include "mpr/etc/etc_mon_lib.h"
#include "mpr/etc/movie_play_ari_mgr.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/etc/movie_play_hms_mgr.h"
#include "mpr/etc/movie_play_others_mgr.h"
#include "mpr/etc/movie_play_rsm_mgr.h"
#include "mpr/etc/movie_play_seq_evt_mgr.h"
#include "mpr/etc/movie_rec_etc.h"

namespace etc_mcmd_view {

constexpr UInt32 kAllOnes = 0xFFFFFFFFu;
constexpr UInt32 kAll = 0xFFFFFFFEu;

const char* const kVideoCodec[] = {"MPEG-2", "MPEG-4", "AVC", "Others", "Unknown"};
const char* const kAudioCodec[] = {"Dolby AC-3", "Linear PCM", "AAC", "Others", "Unknown"};
const char* const kAspect[] = {"4:3    ", "16:9   ", "Others ", "Unknown"};
const char* const kState[] = {nullptr, "Valid  ", "Term   ", "Invalid"};
const char* const kPosition[] = {"Middle", "Top   ", "Last  ", "Single"};

void Put(const char* text) { MonLib::PutStr(text); }
void Dec(UInt32 v) { MonLib::PutDec(v); }

void U64(UInt64 v) { EtcMonLib::PutDec64(v); }
void Undefined(UInt32 v) { EtcMonLib::PutUndefined(v); }

void Name(const char* const* names, UInt32 count, UInt32 v) {
    if (v < count && names[v] != nullptr) Put(names[v]);
    else Undefined(v);
}

void Address(const void* p) {
    if (p == nullptr) {
        Put("Null");
        return;
    }
    Put("0x");
    MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
}

void Id(UInt32 v) {
    if (v == kAllOnes) Put("UnKn");
    else if (v == kAll) Put("ALL ");
    else Dec(v);
}

// A name given by its characters, at most `size` of them.
void Text(const char* text, size_t size) {
    for (size_t i = 0; i < size && text[i] != '\0'; ++i) MonLib::PutChar(text[i]);
}

void Summary(const void* top, size_t count, UInt32 current) {
    Put("+ V.PI Sync Info. Table\r\n  + Top Address   : ");
    Address(count == 0 ? nullptr : top);
    Put("\r\n  + Index Num.    : ");
    Dec(static_cast<UInt32>(count));
    Put("\r\n  + Current Index : ");
    Dec(current);
    Put("\r\n");
}

// The head of one table row: the current row blinks, every even row is bold.
void RowHead(UInt32 i, UInt32 current, UInt32 state) {
    if (i == current) Put("\33[05m");
    else if (i % 2 == 0) Put("\33[01m");
    Put("  [");
    if (i < 100) MonLib::PutChar(' ');
    if (i < 10) MonLib::PutChar(' ');
    Dec(i);
    Put("] ");
    Name(kState, 4, state);
}
void RowEnd() { Put("\33[00m\r\n"); }

void PlayHms(MoviePlayHmsMgr& m, bool rows) {
    const PlayHmsInfo& r = m.GetReport();
    Put("*** Movie Play HMS Information ***\r\n+ HMS\r\n  + Total         : ");
    Dec(r.total);
    Put("\r\n  + Entry         : ");
    Dec(r.entry);
    Put(" of ");
    Dec(r.entryLength);
    Put("\r\n  + Frame Rate    : ");
    Dec(r.rateNumerator);
    Put("/");
    Dec(r.rateDenominator);
    Put(" ( fps )\r\n");
    const std::vector<HmsEntry>& t = m.GetTable();
    Summary(t.data(), t.size(), m.GetCurrentIndex());
    if (!rows) return;
    for (UInt32 i = 0; i < t.size(); ++i) {
        const HmsEntry& e = t[i];
        RowHead(i, m.GetCurrentIndex(), e.state);
        Put(" Rate:");
        Dec(e.frameRateNumerator);
        Put("/");
        Dec(e.frameRateDenominator);
        Put(" Dur:");
        Dec(e.picturePeriod);
        Put(" PTS:");
        U64(e.presentationTime);
        Put(" Ofs:");
        U64(e.entryStart);
        Put(" Len:");
        U64(e.entryLength);
        Put(" Flg:");
        Dec(e.fieldCount);
        Put(",");
        Dec(e.startField);
        Put(",");
        Dec(e.endField);
        Put(" ");
        Put(kPosition[e.position & 3]);
        RowEnd();
    }
}

void PlayRsm(MoviePlayRsmMgr& m, MoviePlayOthersMgr* others, bool rows) {
    RsmInfo now;
    m.GetCurrent(&now);
    Put("*** Movie Play Resume Information ***\r\n+ Resume Type   : ");
    const char* type = RsmFormat::Name(now.bytes[0]);
    if (type != nullptr) Put(type);
    else Undefined(now.bytes[0]);
    Put("\r\n+ Payload       :");
    for (UInt32 i = 4; i < sizeof now.bytes; ++i) {
        if ((i - 4) % 16 == 0 && i != 4) Put("\r\n                 ");
        if (i % 4 == 0) MonLib::PutChar(' ');
        MonLib::PutHex(2, now.bytes[i]);
    }
    Put("\r\n+ Entry ID      : ");
    if (others != nullptr) {
        UInt32 id[Others::kEntryIdWords] = {};
        others->Record().GetEntryId(id);
        for (UInt32 k = 0; k < Others::kEntryIdWords; ++k) {
            if (k != 0) Put(" / ");
            Id(id[k]);
        }
    } else {
        Put("Unknown");
    }
    Put("\r\n");
    const auto& t = m.GetTable();
    Summary(t.data(), t.size(), m.GetCurrentIndex());
    if (!rows) return;
    for (UInt32 i = 0; i < t.size(); ++i) {
        const RsmEntry& e = t[i];
        RowHead(i, m.GetCurrentIndex(), e.state);
        Put(" Field:");
        Dec(e.startField);
        if (e.state == 1) {
            Put(" ");
            const char* name = RsmFormat::Name(e.info.bytes[0]);
            if (name != nullptr) Put(name);
            else Undefined(e.info.bytes[0]);
            Put(" :");
            for (UInt32 b = 4; b < 16; ++b) {
                if (b % 4 == 0) MonLib::PutChar(' ');
                MonLib::PutHex(2, e.info.bytes[b]);
            }
            Put(" ...");
        }
        RowEnd();
    }
}

void PlaySeq(MoviePlaySeqEvtMgr& m, bool rows) {
    Put("*** Movie Play Sequence Event Information ***\r\n+ Content Number : ");
    Dec(m.GetLastContentNumber());
    Put("\r\n");
    const auto& t = m.GetTable();
    Summary(t.data(), t.size(), m.GetCurrentIndex());
    if (!rows) return;
    for (UInt32 i = 0; i < t.size(); ++i) {
        RowHead(i, m.GetCurrentIndex(), t[i].state);
        if (t[i].state == 1) {
            Put(" Seq. No.:");
            Dec(t[i].contentNumber);
        }
        RowEnd();
    }
}

void PlayOthers(MoviePlayOthersMgr& m, bool rows) {
    UInt32 video[Others::kVideoWords] = {};
    UInt32 audio[Others::kAudioWords] = {};
    UInt32 id[Others::kEntryIdWords] = {};
    UInt8 edit[Others::kEditBytes] = {};
    m.Record().GetVideoInfo(video);
    m.Record().GetAudioInfo(audio);
    m.Record().GetEntryId(id);
    m.Record().GetEditInfo(edit);
    Put("*** Movie Play Others Information ***\r\n+ Video\r\n  + Codec         : ");
    Name(kVideoCodec, 5, video[MoviePlayOthersMgr::kCodec]);
    Put("\r\n  + Aspect Ratio  : ");
    Name(kAspect, 4, video[MoviePlayOthersMgr::kAspect]);
    Put("\r\n  + Resolution    : ");
    Dec(video[MoviePlayOthersMgr::kHorizontal]);
    Put(" x ");
    Dec(video[MoviePlayOthersMgr::kVertical]);
    Put("\r\n+ Audio\r\n  + Channel Num.  : ");
    if (audio[1] == kAllOnes) Put("Unknown");
    else Dec(audio[1]);
    Put("\r\n+ Entry ID\r\n  + Category     : ");
    Id(id[0]);
    Put("\r\n  + Group ID     : ");
    Id(id[1]);
    Put("\r\n  + Content ID   : ");
    Id(id[2]);
    Put("\r\n+ Edit Info.\r\n  + Top VOBU      : ");
    Dec(edit[0]);
    Put("\r\n  + Last VOBU     : ");
    Dec(edit[1]);
    Put("\r\n  + Photo Movie   : ");
    Dec(edit[2]);
    Put("\r\n  + Title Protect : ");
    Dec(edit[3]);
    Put("\r\n  + Del. Prohibit : ");
    Dec(edit[4]);
    Put("\r\n");
    const auto& t = m.GetTable();
    Summary(t.data(), t.size(), m.GetCurrentIndex());
    if (!rows) return;
    for (UInt32 i = 0; i < t.size(); ++i) {
        const OthersEntry& e = t[i];
        RowHead(i, m.GetCurrentIndex(), e.state);
        if (e.state == 1) {
            Put(" ");
            Name(kVideoCodec, 5, OthersMap::VideoCodec(e.videoCoding));
            Put(" ");
            Dec(e.horizontalSize);
            Put("x");
            Dec(e.verticalSize);
            Put(" ");
            Name(kAspect, 4, OthersMap::AspectRatio(e.aspectRatio));
            Put(" ");
            Name(kAudioCodec, 5, OthersMap::AudioCodec(e.audioCoding));
            Put(" ");
            const UInt32 ch = OthersMap::AudioChannels(e.audioChannels);
            if (ch == kAllOnes) Put("UnKn");
            else Dec(ch);
            Put("ch ");
            Id(e.entryId[0]);
            Put("/");
            Id(e.entryId[1]);
            Put("/");
            Id(e.entryId[2]);
            Put(" P:");
            Dec(e.photoMovie);
            Put(" T:");
            Dec(e.titleProtect);
            Put(" ");
            Put(kPosition[e.position & 3]);
            Put(" D:");
            Dec(e.deleteProhibit);
            Put(" ");
            Text(e.directoryName, sizeof e.directoryName);
            Put("/");
            Text(e.fileName, sizeof e.fileName);
        }
        RowEnd();
    }
}

void PlayAri(MoviePlayAriMgr& m, bool rows) {
    Put("*** Movie Play Ari Information ***\r\n");
    const std::vector<UInt32>& t = m.GetStateTable();
    Summary(t.data(), t.size(), m.GetCurrentIndex());
    if (!rows) return;
    for (UInt32 i = 0; i < t.size(); ++i) {
        RowHead(i, m.GetCurrentIndex(), t[i]);
        RowEnd();
    }
}

void RecHms(MovieRecHmsMgr& m) {
    UInt64 times[2] = {};
    UInt64 length = 0;
    HmsTimeInfo::FrameRate rate = {};
    m.GetTimes(times, &length, &rate);
    Put("*** Movie Rec HMS Information ***\r\n+ HMS\r\n  + Total         : ");
    U64(times[0]);
    Put("\r\n  + Entry         : ");
    U64(times[1]);
    Put(" of ");
    U64(length);
    Put(" ( @90kHz )\r\n  + Frame Rate    : ");
    if (rate.frameDuration == kAllOnes || rate.timeScale == kAllOnes) {
        Put("Unknown");
    } else {
        Dec(rate.timeScale);
        Put("/");
        Dec(rate.frameDuration);
    }
    Put("\r\n");
}

}  // namespace etc_mcmd_view

bool EtcMcmd::ViewManager(const char* target, bool rows) {
    using namespace etc_mcmd_view;
    static const char* const kNotPermitted = "Operation is not permitted now.\r\n";
    MoviePlayEtc* play = MoviePlayEtc::GetInstance();
    auto slot = [play](MoviePlayEtc::Slot s) { return play != nullptr ? play->GetManager(s) : nullptr; };
    if (strcasecmp(target, "MPHMS") == 0) {
        auto* m = dynamic_cast<MoviePlayHmsMgr*>(slot(MoviePlayEtc::kHms));
        if (m != nullptr) PlayHms(*m, rows);
        else Put(kNotPermitted);
    } else if (strcasecmp(target, "MPRSM") == 0) {
        auto* m = dynamic_cast<MoviePlayRsmMgr*>(slot(MoviePlayEtc::kRsm));
        if (m != nullptr) PlayRsm(*m, dynamic_cast<MoviePlayOthersMgr*>(slot(MoviePlayEtc::kOthers)), rows);
        else Put(kNotPermitted);
    } else if (strcasecmp(target, "MPSEQ") == 0) {
        auto* m = dynamic_cast<MoviePlaySeqEvtMgr*>(slot(MoviePlayEtc::kSeqEvt));
        if (m != nullptr) PlaySeq(*m, rows);
        else Put(kNotPermitted);
    } else if (strcasecmp(target, "MPOTHERS") == 0) {
        auto* m = dynamic_cast<MoviePlayOthersMgr*>(slot(MoviePlayEtc::kOthers));
        if (m != nullptr) PlayOthers(*m, rows);
        else Put(kNotPermitted);
    } else if (strcasecmp(target, "MPARI") == 0) {
        auto* m = dynamic_cast<MoviePlayAriMgr*>(slot(MoviePlayEtc::kAri));
        if (m != nullptr) PlayAri(*m, rows);
        else Put(kNotPermitted);
    } else if (strcasecmp(target, "MRHMS") == 0) {
        MovieRecEtc* rec = MovieRecEtc::GetInstance();
        MovieRecHmsMgr* m = rec != nullptr ? rec->GetHmsMgr() : nullptr;
        if (m != nullptr) RecHms(*m);
        else Put(kNotPermitted);
    } else {
        return false;
    }
    return true;
}
