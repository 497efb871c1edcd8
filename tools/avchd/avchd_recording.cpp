#include "tools/avchd/avchd_recording.h"

#include <algorithm>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

namespace avchd {

UInt32 FillClip(hdAvcIfo_Clpi& clip, const std::vector<EntryPoint>& points, UInt32 packets) {
    ProgramStream video{0x1b, 0x1011, 4, 4, 3, 0, 0, 0, {}};
    ProgramStream audio{0x81, 0x1100, 0, 0, 0, 0, 3, 1, {'e', 'n', 'g'}};
    ProgramStreamExt videoExt{0x1011, 0x1b, 1, 77, 0, 40, {}};
    UInt32 index = 0, rc;
    std::vector<EpEntryRecord> records;
    for (size_t i = 0; i < points.size(); ++i) {
        UInt32 next = i + 1 < points.size() ? points[i + 1].spn : packets;
        records.push_back(EpEntryRecord::Make(static_cast<UInt32>(points[i].pts >> 9), next - points[i].spn,
                                              points[i].iEnd));
    }
    UInt32 start = static_cast<UInt32>(points.front().pts >> 1);
    UInt32 end = static_cast<UInt32>(points.back().pts >> 1);
    clip.SetNumberOfSourcePackets(points.front().spn);
    if ((rc = clip.AddStream(1, &index, video)) != 0 || (rc = clip.AddStream(2, &index, audio)) != 0 ||
        (rc = clip.SetStreamCodingInfo(videoExt)) != 0 ||
        (rc = clip.AddSTCInfo(&index, {0x1001, 0, start, end > start ? end : start + 1})) != 0 ||
        (rc = clip.AddEntryPoints(records.data(), static_cast<UInt32>(records.size()))) != 0)
        return rc;
    clip.SetNumberOfSourcePackets(packets);
    return 0;
}

UInt32 RecordClip(hdAvcIfo_DB& db, UInt32 deviceType, const std::vector<EntryPoint>& points,
                  const StreamWriter& write, bool newTitle, char clipName[6], const char** what) {
    auto fail = [what](const char* text, UInt32 code) {
        if (what != nullptr) *what = text;
        return code;
    };
    if (points.empty()) return fail("no entry point", hdavc_db::kBadArgument);
    hdAvcIfo_File& file = *db.GetFile();
    if (!db.HasIndex()) {
        UInt32 made = db.CreateIndex();
        if (made != 0) return fail("no index", made);
    }
    hdAvcIfo_Index& index = *db.GetIndex();
    hdAvcIfo_IndexExtData& ext = *index.GetExtData();
    std::memset(clipName, 0, 6);
    UInt32 rc = ext.GetMakerPriv()->GetFreeClipNumber(clipName, 0);
    if (rc != 0) return fail("no free clip number", rc);
    char streamFile[16] = {};
    std::memcpy(streamFile, clipName, 5);
    file.AppendStreamExt(streamFile);
    UInt64 length = 0;
    if ((rc = file.ChdirWithChk(file.GetStreamPath())) != 0 || (rc = write(file, streamFile, &length)) != 0)
        return fail("the stream is not written", rc);
    const UInt32 packets = static_cast<UInt32>(length / 192);
    if (points.back().spn >= packets) return fail("an entry point lies beyond the stream", hdavc_db::kBadArgument);

    // Slot 0: the latest title playlist, or a new one.
    UInt32 title = 0;
    if (newTitle && db.IsPlayListExist(0)) {
        db.ReleaseAllClipInfo();
        db.ReleasePlayList(0);
    }
    if (!db.IsPlayListExist(0)) {
        char name[6] = {};
        if ((rc = ext.GetFreeNumber(name, 1)) != 0) return fail("no free playlist number", rc);
        if ((rc = db.CreatePlayList(0, name)) != 0) return fail("the playlist cannot be made", rc);
        TitleRecord record{};
        std::memcpy(record.name, name, 5);
        record.type = 1;
        if ((rc = ext.AddTitlePlayList(&title, &record)) != 0) return fail("the title cannot be added", rc);
    } else {
        title = ext.GetTable()->FindTitle(db.GetPlayList(0)->GetName());
    }
    hdAvcIfo_Mpls& pl = *db.GetPlayList(0);
    if ((rc = db.CheckPlayListStatus(0)) != 0 || pl.GetStatus()->GetStatus() == hdAvcIfo_Status::kProhibitUpdate)
        return fail("the card's playlist may not be changed", rc != 0 ? rc : 0xa0620003);
    const UInt32 item = pl.GetPlayItemCount();
    ClpiParam param = hdAvcIfo_Clpi::RecordingParam(deviceType);
    if ((rc = db.CreateClipInfo(item, clipName, &param)) != 0) return fail("the clip cannot be made", rc);
    hdAvcIfo_Clpi& clip = *db.GetClipInfo(item);
    if ((rc = FillClip(clip, points, packets)) != 0) return fail("the clip refuses its content", rc);
    clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    PlayItemDesc desc{};
    std::memcpy(desc.clipName, clipName, 5);
    desc.connectionCondition = 1;
    desc.inTime = static_cast<UInt32>(points.front().pts >> 1);
    desc.outTime = std::max(static_cast<UInt32>(points.back().pts >> 1), desc.inTime + 1);
    desc.randomAccess = 0;
    StreamInfo video{}, audio{};
    video.record.entryType = audio.record.entryType = 1;
    video.record.pid = 0x1011;
    video.record.stream_coding_type = 0x1b;
    video.format = 4;
    video.rate = 3;
    audio.record.pid = 0x1100;
    audio.record.stream_coding_type = 0x81;
    audio.format = 3;
    audio.rate = 1;
    std::memcpy(audio.record.attr + 1, "eng", 3);
    UInt32 at = 0;
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    PlayListMarkDesc mark{desc.inTime, item, 1, zone, now};
    if ((rc = pl.AddPlayItemGI(&at, &desc)) != 0 || (rc = pl.AddSTNEntry(at, &video)) != 0 ||
        (rc = pl.AddSTNEntry(at, &audio)) != 0 || (rc = pl.AddPlayListMark(&at, &mark)) != 0)
        return fail("the playlist refuses the play item", rc);
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);

    // The index's summaries of the clip and of the title playlist.
    UInt32 coarse = 0, fine = 0;
    clip.GetEpCount(&coarse, &fine);
    IndexClipRecord summary{coarse, fine, clip.GetApplicationType(), static_cast<UInt32>(length), {}, {}};
    std::memcpy(summary.name, clipName, 5);
    if ((rc = index.UpdateClipEntry(-1, &summary)) != 0) return fail("the clip summary is refused", rc);
    const UInt64 duration = pl.GetTotalDuration();
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    IndexVideoAttr attr{0x1b, 4, 2, 3, 3};
    if ((rc = priv.SetPlaylistSummary(title, pl.GetPlayItemCount(), pl.GetMarkCount(), static_cast<UInt32>(duration),
                                      static_cast<UInt32>(duration >> 32), pl.GetFileLength(), 1)) != 0 ||
        (rc = priv.SetVideoAttr(title, &attr)) != 0)
        return fail("the playlist summary is refused", rc);
    index.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return 0;
}

}  // namespace avchd
