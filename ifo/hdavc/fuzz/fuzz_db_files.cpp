// libFuzzer target: one AVCHD database file from the fuzzer's bytes, read from memory as the
// library reads it from a card, then every getter of the file's model over every item,
// stream and mark it says it holds (and some past them). Byte 0 chooses the file: 0 the
// index (INDEX.BDM), 1 the movie objects (MOVIEOBJ.BDM), 2 a playlist (*.MPL), 3 a clip's
// information (*.CPI); the rest is the file. Nothing is written.
//
// The corpus holds the files the camera wrote on a card while it recorded two AVCHD movies
// (docs/fuzzing.md), each behind its kind byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

namespace {

constexpr UInt32 kCard = 2;        // the card's AVCHD tree ("\AVCHD\BDMV")
constexpr UInt32 kBeyond = 3;      // indexes tried past each count
constexpr UInt32 kCountCap = 300;  // items walked at most of a count the file gives

UInt32 cap(UInt32 count) { return (count < kCountCap ? count : kCountCap) + kBeyond; }

void walk_index(hdAvcIfo_File* file, hdAvcIfo_Ver* ver) {
    hdAvcIfo_Index index(file, ver, kCard);
    index.Initialize();
    if (index.Read() != 0) return;
    IndexEntry entry{};
    index.GetFirstPlayback(&entry);
    index.GetTopMenu(&entry);
    for (UInt32 n = 0; n < cap(index.GetTitleCount()); ++n) index.GetTitle(n, &entry);
    index.HasAppInfoFlag();
    index.IsOwnExtData();
    index.CheckMaker();
    index.GetFileLength();
    hdAvcIfo_IndexExtData* ext = index.GetExtData();
    if (ext == nullptr) return;
    ext->GetDataLength();
    ext->GetFullLength();
    for (UInt32 kind = 0; kind < 3; ++kind) {
        ext->GetRemainNumberCount(kind);
        char name[8] = {};
        ext->GetFreeNumber(name, kind);
    }
    const UInt32 titles = cap(ext->SumTitleEntryCounts());
    for (UInt32 n = 0; n < titles; ++n) {
        IndexVideoAttr attr{};
        UInt32 item = 0, mark = 0, group = 0;
        UInt64 duration = 0;
        ext->GetType1TitleEntry(n, &attr);
        ext->GetType1TitleInfo(n, &item, &mark, &duration);
        ext->GetType2TitleInfo(n, &item, &mark, &duration, &group);
        UInt16 at = 0;
        UInt32 before = 0, rest = 0;
        ext->FindTitleByEntryNumber(n, &at, &before, &rest);
        for (UInt32 g = 0; g < 3; ++g) {
            ext->GetType2TitleEntry(n, g, &attr);
            char name[8] = {};
            ext->GetType2TitleName(n, g, name, &at);
            Int32 found = 0, ordinal = 0;
            ext->FindType2TitleByKey(n, &attr, g, &found, &ordinal);
            ext->FindType2TitleByEntryNumber(n, g, &at, &before, &rest);
        }
    }
    for (UInt32 g = 0; g < 4; ++g) ext->CountType2Titles(g);
    ext->SumType2EntryCounts();
}

void walk_movie_objects(hdAvcIfo_File* file, hdAvcIfo_Ver* ver) {
    hdAvcIfo_MovieObject objects(file, ver, kCard);
    if (objects.Create() != 0) return;
    if (objects.Read() != 0) return;
    for (UInt32 o = 0; o < cap(objects.GetNumOfObjects()); ++o) {
        UInt32 commands = 0;
        objects.GetNumOfCommands(o, &commands);
        UInt8 flags[4] = {};
        objects.GetObjectFlags(o, flags);
        for (UInt32 c = 0; c < cap(commands); ++c) {
            UInt8 bytes[12] = {};
            objects.GetCommand(o, c, bytes);
            NavCommand decoded{};
            objects.GetDecodedCommand(o, c, &decoded);
        }
    }
    objects.GetFileLength();
}

void walk_playlist(hdAvcIfo_File* file, hdAvcIfo_Ver* ver) {
    hdAvcIfo_Mpls playlist(file, "00000", ver, kCard, PlayListLimits::Default(kCard));
    if (!playlist.IsBuilt() || playlist.Read() != 0) return;
    UInt8 uo[64] = {};
    playlist.GetUOMask(uo);
    playlist.GetPlayListMarkStartAddress();
    playlist.GetExtensionDataStartAddress();
    playlist.IsValid();
    playlist.GetTotalDuration();
    playlist.IsOwnExtData();
    playlist.CheckMetaMaker();
    char product[17] = {};
    playlist.GetProductName(product);
    const UInt32 items = cap(playlist.GetPlayItemCount());
    for (UInt32 n = 0; n < items; ++n) {
        PlayItemDesc desc{};
        PlayItemDescExt ext{};
        playlist.GetPlayItemGI(n, &desc, &ext);
        char clip[8] = {};
        playlist.GetClipName(n, clip);
        UInt32 in = 0, out = 0;
        playlist.GetPlayItemTimes(n, &in, &out);
        UInt8 condition = 0, stc = 0;
        playlist.GetConnectionCondition(n, &condition);
        playlist.GetRefToStcId(n, &stc);
        UInt32 video = 0, audio = 0, pg = 0, ig = 0;
        playlist.GetStreamCounts(n, &video, &audio, &pg, &ig);
        const UInt32 counts[5] = {video + audio + pg + ig, video, audio, pg, ig};
        for (UInt32 kind = 0; kind <= 4; ++kind)
            for (UInt32 k = 0; k < cap(counts[kind]); ++k) {
                StreamInfo stream{};
                playlist.GetSTNEntry(n, kind, k, &stream);
            }
        hdAvcIfo_PlayItemSTN::Header header{};
        playlist.GetSTNHeader(n, &header);
        playlist.GetNumOfStreams(n);
        playlist.GetNumOfVideoStreams(n);
        playlist.GetNumOfAudioStreams(n);
        playlist.GetNumOfPGStreams(n);
        playlist.GetNumOfIGStreams(n);
        hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
        hdAvcIfo_DbTimeUtil::DateTimeRecord time{};
        playlist.GetRecordDateTime(n, in, &zone, &time);
        Int32 chapter = 0;
        playlist.GetChapterNumberAt(&chapter, n, in);
    }
    const UInt32 marks = cap(playlist.GetMarkCount());
    for (UInt32 n = 0; n < marks; ++n) {
        PlayListMarkDesc desc{};
        PlayListMarkDescExt ext{};
        playlist.GetPlayListMark(n, &desc, &ext);
        PlayListMarkEntry entry{};
        playlist.GetMark(n, &entry);
        playlist.GetEntryMarkIndex(n);
        playlist.GetEntryMarkNumber(n);
        UInt32 item = 0, stamp = 0;
        playlist.GetEntryMarkPosition(n, &item, &stamp);
        hdAvcIfo_DbTimeUtil::TimeZoneRecord zone{};
        hdAvcIfo_DbTimeUtil::DateTimeRecord time{};
        playlist.GetMarkRecordDateTime(n, stamp, &zone, &time);
    }
    for (UInt32 n = 0; n < kBeyond + 2; ++n) {
        SubPathHead head{};
        if (playlist.GetSubPath(n, &head) != 0) continue;
        for (UInt32 k = 0; k < kBeyond + 2; ++k) {
            SubPlayItemRecord item{};
            playlist.GetSubPlayItem(n, k, &item);
        }
    }
    playlist.GetFileLength();
}

void walk_clip(hdAvcIfo_File* file, hdAvcIfo_Ver* ver) {
    ClpiParam param = hdAvcIfo_Clpi::DefaultParam();
    hdAvcIfo_Clpi clip(file, "00000", ver, kCard, &param);
    if (!clip.IsBuilt() || clip.Read() != 0) return;
    UInt8 reserved[256] = {};
    clip.GetReservedArea(reserved);
    clip.GetHeaderReserved(reserved);
    clip.GetApplicationType();
    clip.GetTsRecordingRate();
    clip.GetNumberOfSourcePackets();
    clip.IsCC5();
    clip.GetFollowingClipName();
    ClipInfoRecord info{};
    clip.GetClipInfo(&info);
    clip.IsMakerMatched();
    clip.IsOwnExtData();
    const UInt32 stcs = cap(clip.GetStcCount());
    for (UInt32 i = 0; i < stcs; ++i) {
        StcRecord stc{};
        if (clip.GetStcInfo(i, &stc) != 0) continue;
        UInt32 index = 0;
        UInt8 inside = 0;
        clip.SearchEntryByStcTime(i, stc.presentationStartTime, &index);
        clip.IsTimeInsideStc(i, stc.presentationEndTime, &inside);
    }
    UInt32 last = 0, end = 0;
    clip.GetLastStc(&last, &end);
    UInt32 coarse = 0, fine = 0;
    clip.GetEpCount(&coarse, &fine);
    for (UInt32 n = 0; n < cap(fine); ++n) {
        EntryPointInfo point{};
        clip.GetEntryPointInfo(n, &point);
        EpEntryRecord record{};
        clip.GetEntryRecord(n, &record);
        UInt32 index = 0;
        clip.SearchEntryBySpn(n * 1000, &index);
    }
    CpiRecord cpi{};
    clip.GetCpi(&cpi);
    for (UInt32 kind = 0; kind <= 4; ++kind)
        for (UInt32 i = 0; i < cap(clip.GetStreamCount()); ++i) {
            ProgramStream stream{};
            clip.GetStream(kind, i, &stream);
        }
    UInt8 summary[6] = {};
    clip.GetVideoSummary(summary);
    clip.GetVideoSummaryEx(summary);
    SeamlessInfo seamless{};
    clip.GetSeamlessInfo(&seamless);
    clip.GetFileLength();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    // The file object keeps a pointer to the image while it reads: a private copy, so that
    // a read past the file's end is the sanitizer's to see.
    std::vector<UInt8> image(data + 1, data + size);
    hdAvcIfo_File file(kCard);
    hdAvcIfo_Ver ver(kCard);
    file.AttachImage(static_cast<UInt32>(image.size()), image.data());
    switch (data[0] & 3) {
    case 0: walk_index(&file, &ver); break;
    case 1: walk_movie_objects(&file, &ver); break;
    case 2: walk_playlist(&file, &ver); break;
    default: walk_clip(&file, &ver); break;
    }
    return 0;
}
