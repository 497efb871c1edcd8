// The interrupted recording's stream beyond its clip: the groups of pictures that reached the
// medium after the journal's last entry points. The journal takes the entry points some at a
// time, so a recording cut between two of its records left up to a record's worth of whole
// groups on the medium that the clip never heard of; they are found in the stream itself and
// given back to the clip and its play item, the group the cut left open dropped. A recording
// cut before the journal took any of its entry points is searched from the stream's start.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/IF/hdavc_rec.h"
#include "ifo/hdavc/IF/hdavc_restore.h"
#include "platform/bytes/byte_order.h"

namespace {
constexpr const char* kExtendSource = "./IF/hdAvcIfo_Restore";
constexpr UInt32 kPacket = hdAvcIfo_PacketLib::kSourcePacketSize;
constexpr UInt32 kReadPackets = 1024;
constexpr UInt32 kReadOnly = 0;  // the file layer's open mode 0: reading

UInt32 extend_logged(UInt32 line, UInt32 rc) {
    if (rc != 0) hdAvcIfo_Log::LogError(kExtendSource, line, rc);
    return rc;
}
#define EXTEND_LOGGED(rc) extend_logged(__LINE__, (rc))

UInt16 packet_pid(const UInt8* p) { return static_cast<UInt16>((p[5] & 0x1f) << 8 | p[6]); }
bool starts_unit(const UInt8* p) { return (p[5] & 0x40) != 0; }
bool system_pid(UInt16 pid) {
    for (UInt16 kept : hdAvcIfo_PacketLib::m_pidTable)
        if (kept == pid) return true;
    return false;
}
// The payload of a source packet (nullptr when it carries none).
const UInt8* payload_of(const UInt8* p, UInt32* size) {
    if (p[4] != 0x47 || (p[7] & 0x10) == 0) return nullptr;
    UInt32 at = 8;
    if ((p[7] & 0x20) != 0) at += 1u + p[8];
    if (at >= kPacket) return nullptr;
    *size = kPacket - at;
    return p + at;
}
// Whether the PES packet starting in this source packet opens a group of pictures: its access
// unit carries the sequence parameters (each group's first picture does) or an IDR slice.
bool opens_group(const UInt8* p) {
    UInt32 size = 0;
    const UInt8* pes = payload_of(p, &size);
    if (pes == nullptr || size < 9 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1) return false;
    const UInt32 header = 9u + pes[8];
    for (UInt32 i = header; i + 3 < size; ++i) {
        if (pes[i] != 0 || pes[i + 1] != 0 || pes[i + 2] != 1) continue;
        const UInt8 type = pes[i + 3] & 0x1f;
        if (type == 7 || type == 5) return true;
        if (type == 1) return false;  // a picture's slice before any parameters: not a group's start
    }
    return false;
}

struct GroupStart {
    UInt32 spn;
    UInt64 pts;         // 90 kHz, 33 bits
    UInt32 iEndPackets;  // the first picture's packets (to the next video PES start)
};

// Reads the stream's whole source packets [from, to) a block at a time.
class PacketReader {
public:
    PacketReader(hdAvcIfo_File& file, UInt32 handle) : m_file(file), m_handle(handle), m_buffer(kReadPackets * kPacket) {}
    template <typename Visit>
    UInt32 Each(UInt32 from, UInt32 to, Visit visit) {
        for (UInt32 spn = from; spn < to;) {
            const UInt32 n = to - spn < kReadPackets ? to - spn : kReadPackets;
            UInt64 at = 0;
            UInt32 size = n * kPacket;
            UInt32 rc = m_file.Seek(m_handle, 0, static_cast<Int64>(spn) * kPacket, &at);
            if (rc == 0) rc = m_file.ReadStreamFile(m_handle, m_buffer.data(), &size);
            if (rc != 0) return rc;
            const UInt32 whole = size / kPacket;
            if (whole == 0) return 0;
            for (UInt32 i = 0; i < whole; ++i) visit(spn + i, m_buffer.data() + i * kPacket);
            spn += whole;
        }
        return 0;
    }

private:
    hdAvcIfo_File& m_file;
    UInt32 m_handle;
    std::vector<UInt8> m_buffer;
};
}  // namespace

UInt32 hdAvcIfo_Restore::ExtendLastRecFromStream(hdAvcIfo_Clpi* clip, UInt32 item, const char* name, UInt64 fs,
                                                 UInt64 alignedFs, UInt64* ifo, UInt64* modify) {
    UInt32 coarse = 0, count = 0;
    UInt32 rc = clip->GetEpCount(&coarse, &count);
    if (rc != 0) return EXTEND_LOGGED(rc);
    // The search starts after the clip's last entry point; without one, at the stream's start,
    // the frame grid through the start of the clip's sequence (the chapter's IN time).
    EntryPointInfo last{};
    UInt32 from = 0;
    if (count > 0) {
        if ((rc = clip->GetEntryPointInfo(count - 1, &last)) != 0) return EXTEND_LOGGED(rc);
        from = last.spn + 1;
    } else {
        StcRecord stc{};
        if (clip->GetStcCount() == 0) return 0;
        if ((rc = clip->GetStcInfo(0, &stc)) != 0) return EXTEND_LOGGED(rc);
        last.spn = stc.spnStcStart;
        last.stcStart = stc.presentationStartTime;
    }
    CpiRecord cpi{};
    if ((rc = clip->GetCpi(&cpi)) != 0) return EXTEND_LOGGED(rc);
    const UInt16 video = cpi.streamPid;
    hdAvcIfo_Config& config = *mp_common->mp_config;
    hdAvcIfo_File& file = *mp_common->mp_file;
    const UInt32 unit = config.GetAlignmentPacket() != 0 ? config.GetAlignmentPacket() : 1;
    const UInt32 packets = static_cast<UInt32>(fs / kPacket);
    if (packets <= from) return 0;
    UInt32 handle = 0;
    if ((rc = file.OpenStreamFile(name, kReadOnly, &handle)) != 0) return EXTEND_LOGGED(rc);
    PacketReader reader(file, handle);
    // The groups opened after the clip's last entry point, each with its first picture's end.
    std::vector<GroupStart> groups;
    bool inFirstPicture = false;
    rc = reader.Each(from, packets, [&](UInt32 spn, const UInt8* p) {
        if (packet_pid(p) != video || !starts_unit(p)) return;
        if (inFirstPicture) {
            groups.back().iEndPackets = spn - groups.back().spn;
            inFirstPicture = false;
        }
        UInt64 pts = 0, dts = 0;
        if (!opens_group(p) || hdAvcIfo_PacketLib::GetPtsDts(p, &pts, &dts) != 0) return;
        groups.push_back({spn, pts, 1});
        inFirstPicture = true;
    });
    // The last group runs to the end of what the medium holds: whether it is whole nobody can
    // tell, so the clip ends where it starts. Its start rounded up to the medium's alignment
    // (the packets between padded) must lie in the medium's whole alignment units.
    size_t end = groups.size();
    while (rc == 0 && end > 0 &&
           static_cast<UInt64>((groups[end - 1].spn + unit - 1) / unit * unit) * kPacket > alignedFs)
        --end;
    // A clip without entry points needs one whole group: the first, ended by the next's start.
    if (rc == 0 && count == 0 && end < 2) end = 0;
    if (rc != 0 || end == 0) {
        const UInt32 closed = file.CloseStreamFile(handle);
        return EXTEND_LOGGED(rc != 0 ? rc : closed);
    }
    const GroupStart cut = groups[end - 1];
    if (static_cast<UInt64>(cut.spn) * kPacket <= *ifo) return EXTEND_LOGGED(file.CloseStreamFile(handle));
    // A PES packet of another stream that the cut leaves unfinished (the sound's frame whose
    // last packets come after the cut) is padded out: a reader would otherwise meet an
    // incomplete frame at the stream's end. Its packets lie within a group before the cut.
    struct Open {
        UInt32 declared = 0, carried = 0;
        std::vector<UInt32> spns;
    };
    std::map<UInt16, Open> open;
    const UInt32 openFrom = end >= 2 ? groups[end - 2].spn : last.spn;
    rc = reader.Each(openFrom, cut.spn, [&](UInt32 spn, const UInt8* p) {
        const UInt16 pid = packet_pid(p);
        if (pid == video || system_pid(pid)) return;
        UInt32 size = 0;
        const UInt8* body = payload_of(p, &size);
        if (body == nullptr) return;
        Open& pes = open[pid];
        if (starts_unit(p)) {
            pes = Open{};
            const bool header = size >= 6 && body[0] == 0 && body[1] == 0 && body[2] == 1;
            pes.declared = header ? 6u + (static_cast<UInt32>(body[4]) << 8 | body[5]) : 0;
            if (pes.declared == 6) pes.declared = 0;  // an unbounded PES packet: whole where it ends
        }
        pes.carried += size;
        pes.spns.push_back(spn);
    });
    const UInt32 closed = file.CloseStreamFile(handle);
    if (rc == 0) rc = closed;
    if (rc != 0) return EXTEND_LOGGED(rc);
    for (const auto& [pid, pes] : open) {
        if (pes.declared == 0 || pes.carried >= pes.declared) continue;
        for (UInt32 spn : pes.spns)
            if ((rc = mp_tools->PaddingAlignmentArea(name, spn, 1)) != 0) return EXTEND_LOGGED(rc);
    }

    // The clip's last group runs to the first group found (a clip without entry points starts
    // at it); each group found before the cut becomes an entry point (its size reaching the
    // next one's start).
    std::vector<EpEntryRecord> records;
    for (size_t i = 0; i + 1 < end; ++i) {
        const UInt32 pts24 = static_cast<UInt32>(groups[i].pts >> 9) & 0xffffff;
        records.push_back(EpEntryRecord::Make(pts24, groups[i + 1].spn - groups[i].spn, groups[i].iEndPackets));
    }
    clip->SetNumberOfSourcePackets(groups[0].spn);
    if (!records.empty() && (rc = clip->AddEntryPoints(records.data(), static_cast<UInt32>(records.size()))) != 0)
        return EXTEND_LOGGED(rc);
    // The clip counts the padded packets up to the alignment too: its length is the file's.
    const UInt32 rounded = (cut.spn + unit - 1) / unit * unit;
    clip->SetNumberOfSourcePackets(rounded);
    // The play item and the clip's sequence end where the dropped group's first picture would
    // have been shown: every picture before it in the stream is kept.
    UInt32 stc = 0, stcEnd = 0;
    if ((rc = clip->GetLastStc(&stc, &stcEnd)) != 0) return EXTEND_LOGGED(rc);
    const UInt32 endTime = SnapToFrameGrid(static_cast<UInt32>(cut.pts >> 1), last.stcStart,
                                           config.GetRecFrameDuration());
    if ((rc = clip->SetStcEndTime(endTime, stc)) != 0) return EXTEND_LOGGED(rc);
    if ((rc = mp_db->GetPlayList(0)->SetOutTime(item, endTime)) != 0) return EXTEND_LOGGED(rc);
    *modify = static_cast<UInt64>(cut.spn) * kPacket;
    *ifo = static_cast<UInt64>(rounded) * kPacket;
    hdAvcIfo_Mon::ErrStr("Recovery >>> ExtendFromStream(groups:");
    hdAvcIfo_Mon::ErrDecSp(static_cast<UInt32>(end));
    hdAvcIfo_Mon::ErrStr("/spn:");
    hdAvcIfo_Mon::ErrDecSp(cut.spn);
    hdAvcIfo_Mon::ErrStrLn(")");
    hdAvcIfo_Log::LogRestoreEvent(14, static_cast<UInt16>(end), static_cast<UInt16>(cut.spn >> 16),
                                  static_cast<UInt16>(cut.spn));
    return 0;
}

// ---- a stream the set does not know ----
//
// A recording whose journal records the flash refused (the backup failed at its first record,
// the rest skipped) and whose own close never wrote the database (the power went, the card
// refused the write) leaves its stream on the medium with nothing that names it: the journal
// replays to the state before the recording, and the medium's files were never written. The
// load gives such a stream the clip and chapter its recording made: the clip's streams as the
// clip before it in the title playlist has them (else the recorder's defaults), one new play
// item and chapter from its first group of pictures, then the stream's whole groups as entry
// points, as for a recording the journal holds without its entry points.

namespace {
constexpr UInt32 kStreamNone = 0xffffffff;
constexpr UInt32 kGroupsLooked = 8192;  // packets read for the first two groups' starts
constexpr UInt32 kRestoreStreamNoTemplate = 0xa0100006;  // the stream cannot be given a clip
constexpr UInt32 kRestoreStreamAgain = 0xa0f20011;
constexpr UInt32 kRestoreStreamNoGroup = 0xa0f2001f;  // the stream holds no whole group of pictures

// The five digits of a stream file's name of the medium's naming, else false.
bool stream_number_name(hdAvcIfo_File& file, const char* found, char* name6) {
    if (file.GetStreamNumber(found) < 0) return false;
    for (int i = 0; i < 5; ++i)
        if (found[i] < '0' || found[i] > '9') return false;
    std::memcpy(name6, found, 5);
    name6[5] = 0;
    return true;
}
}  // namespace

bool hdAvcIfo_Restore::FindUnjournalledStream(char* name6, const std::vector<std::string>* skipped, bool ownClipOnly,
                                               std::vector<std::string>* empty) {
    std::memset(name6, 0, 6);
    hdAvcIfo_File& file = *mp_common->mp_file;
    if (!mp_db->HasIndex() || file.HasDfsIf() == 0) return false;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    // A finalized medium's menu stream is no recording's.
    if (ext.GetTable()->TopCount() != 0 || ext.GetTable()->FirstCount() != 0) return false;
    hdAvcIfo_IndexMakerPriv& priv = *ext.GetMakerPriv();
    if (file.ChdirWithChk(file.GetStreamPath()) != 0) return false;
    // The streams nothing names; an empty one holds no recording, only the file names it to
    // whoever asks for them.
    std::vector<std::string> unknown;
    char found[hdAvcIfo_File::kNameBufferSize] = {};
    UInt64 size = 0;
    for (UInt32 rc = file.FindFirst(found, &size); rc == 0; rc = file.FindNext(found, &size)) {
        char name[6] = {};
        if (!stream_number_name(file, found, name)) continue;
        // Registered, listed as another's (found where a recording would have named its file),
        // or a clip of the set: known.
        if (priv.FindClipEntry(name) != hdAvcIfo_IndexMakerPriv::kNone ||
            priv.FindInvalidClip(name) != hdAvcIfo_IndexMakerPriv::kNone)
            continue;
        bool known = false;
        for (UInt32 slot = 0; slot < mp_db->GetClipInfoTableSize() && !known; ++slot)
            known = mp_db->IsClipInfoExist(slot) && std::memcmp(mp_db->GetClipInfo(slot)->GetName(), name, 5) == 0;
        if (mp_db->IsPlayListExist(0)) {
            hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(0);
            for (UInt32 item = 0; item < pl.GetPlayItemCount() && !known; ++item) {
                char clip[16] = {};
                known = pl.GetClipName(item, clip) == 0 && std::memcmp(clip, name, 5) == 0;
            }
        }
        for (size_t i = 0; skipped != nullptr && i < skipped->size() && !known; ++i) known = (*skipped)[i] == name;
        if (known) continue;
        if (size != 0)
            unknown.push_back(name);
        else if (empty != nullptr)
            empty->push_back(found);
    }
    for (const std::string& name : unknown) {
        // On a medium not known as the camera's a stream may be any device's: only one the
        // medium holds the camera's own clip information of is taken as a recording.
        if (ownClipOnly) {
            char info[16] = {};
            std::memcpy(info, name.c_str(), 5);
            file.AppendClipInfoExt(info);
            UInt64 length = 0;
            if (file.ChdirWithChk(file.GetClipInfPath()) != 0 || file.GetFileLength(info, &length) != 0 || length == 0)
                continue;
        }
        std::memcpy(name6, name.c_str(), 6);
        return true;
    }
    return false;
}

bool hdAvcIfo_Restore::MediumHoldsStreamsAlone() {
    hdAvcIfo_File& file = *mp_common->mp_file;
    if (file.HasDfsIf() == 0) return false;
    char found[hdAvcIfo_File::kNameBufferSize] = {};
    UInt64 length = 0;
    if (file.ChdirWithChk(file.GetBackupPath()) == 0) return false;
    if (file.ChdirWithChk(file.GetBdmvPath()) != 0 || file.GetFileLength(file.GetMovieObjectFileName(), &length) == 0)
        return false;
    for (const char* path : {file.GetPlayListPath(), file.GetClipInfPath()})
        if (file.ChdirWithChk(path) != 0 || file.FindFirst(found, &length) == 0) return false;
    return true;
}

void hdAvcIfo_Restore::NoteUnjournalledStream(bool cameraMedium) {
    char name[6] = {};
    m_ownClipOnly = !cameraMedium;
    // Only a rewritable medium takes the clip, and only once the journal leaves no work of its
    // own (an interrupted operation's streams are its recovery's).
    const bool balanced =
        m_fileOpenCnt == m_fileCloseCnt && m_fileOpenCnt == m_chapStartCnt && m_chapStartCnt == m_chapEndCnt;
    const bool settled = m_writeOnceMedia == 0 && !IsWorkState() && balanced && m_recoveryFailed == 0;
    std::vector<std::string> empty;
    m_unjournalledStream = settled && FindUnjournalledStream(name, nullptr, m_ownClipOnly, &empty);
    // On the camera's own medium an empty stream nothing names is a recording whose length never
    // reached the medium: it holds no picture, and every reader would take it for a movie
    // without its clip. It goes; on any other medium it may be another device's and stays.
    hdAvcIfo_File& file = *mp_common->mp_file;
    if (settled && cameraMedium && !empty.empty() && file.ChdirWithChk(file.GetStreamPath()) == 0) {
        for (const std::string& found : empty) {
            hdAvcIfo_Mon::ErrStr("Restore >>> Empty stream removed(");
            hdAvcIfo_Mon::ErrStr(found.c_str());
            hdAvcIfo_Mon::ErrStrLn(")");
            EXTEND_LOGGED(file.Remove(found.c_str()));
        }
    }
    if (!m_unjournalledStream) return;
    hdAvcIfo_Mon::ErrStr("Restore >>> Stream without its clip(");
    hdAvcIfo_Mon::ErrStr(name);
    hdAvcIfo_Mon::ErrStrLn(")");
}

UInt32 hdAvcIfo_Restore::FirstGroupStarts(const char* name, UInt16 video, UInt64 fs, UInt32 spn[2], UInt64* pts) {
    spn[0] = spn[1] = kStreamNone;
    *pts = 0;
    hdAvcIfo_File& file = *mp_common->mp_file;
    UInt32 handle = 0;
    UInt32 rc = file.ChdirWithChk(file.GetStreamPath());
    if (rc == 0) rc = file.OpenStreamFile(name, kReadOnly, &handle);
    if (rc != 0) return EXTEND_LOGGED(rc);
    const UInt32 packets = static_cast<UInt32>(fs / kPacket);
    PacketReader reader(file, handle);
    UInt32 seen = 0;
    rc = reader.Each(0, packets < kGroupsLooked ? packets : kGroupsLooked, [&](UInt32 at, const UInt8* p) {
        if (seen == 2 || packet_pid(p) != video || !starts_unit(p) || !opens_group(p)) return;
        UInt64 groupPts = 0, dts = 0;
        if (hdAvcIfo_PacketLib::GetPtsDts(p, &groupPts, &dts) != 0) return;
        if (seen == 0) *pts = groupPts;
        spn[seen++] = at;
    });
    const UInt32 closed = file.CloseStreamFile(handle);
    return EXTEND_LOGGED(rc != 0 ? rc : closed);
}

UInt32 hdAvcIfo_Restore::ReadClipStreams(UInt32 slot, const char* name, ClipStreams* out) {
    // The slot is bound from the medium when the set does not hold it, and let go again after.
    const bool bound = !mp_db->IsClipInfoExist(slot);
    if (bound && mp_db->SetClipInfo(slot, name) != 0) return kRestoreStreamNoTemplate;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(slot);
    ClipStreams s{};
    UInt32 rc = clip.GetStream(1, 0, &s.video);
    if (rc == 0) rc = clip.GetStream(2, 0, &s.audio);
    s.hasPg = clip.GetProgramInfo()->GetPgCount() != 0;
    if (rc == 0 && s.hasPg) rc = clip.GetStream(3, 0, &s.pg);
    if (rc == 0) rc = clip.GetExtData()->GetProgramInfoExt()->GetStreamAt(1, 0, &s.videoExt);
    if (bound) mp_db->ReleaseClipInfo(slot);
    if (rc != 0) return kRestoreStreamNoTemplate;
    *out = s;
    return 0;
}

UInt32 hdAvcIfo_Restore::RestoreStreamAlone(const char* name5) {
    hdAvcIfo_File& file = *mp_common->mp_file;
    hdAvcIfo_Config& config = *mp_common->mp_config;
    hdAvcIfo_IndexExtData& ext = *mp_db->GetIndex()->GetExtData();
    UInt32 rc = 0;
    // The title playlist a recording is added to: slot 0, else the latest real title.
    UInt16 latestAt = 0;
    char latest[6] = {};
    if (!mp_db->IsPlayListExist(0) && ext.GetTable()->GetLatestType1Title(&latestAt, latest) == 0 &&
        (rc = mp_tools->LoadPlayList(0, latest)) != 0)
        return EXTEND_LOGGED(rc);
    const UInt32 items = mp_db->IsPlayListExist(0) ? mp_db->GetPlayList(0)->GetPlayItemCount() : 0;
    if (items + 1 >= 999) return kRestoreStreamNoTemplate;  // a full title takes no more
    char stream[16] = {};
    std::memcpy(stream, name5, 5);
    file.AppendStreamExt(stream);
    UInt64 fs = 0;
    if ((rc = file.ChdirWithChk(file.GetStreamPath())) == 0) rc = file.GetFileLength(stream, &fs);
    if (rc != 0) return EXTEND_LOGGED(rc);
    if (mp_db->IsClipInfoExist(items) && (rc = mp_db->ReleaseClipInfo(items)) != 0) return EXTEND_LOGGED(rc);

    // The stream's own clip information, where the medium holds it (an interrupted write left
    // it): the clip as its recording's close made it.
    UInt32 in = 0, out = 0;
    bool own = false;
    char clipName[6] = {};
    std::memcpy(clipName, name5, 5);
    char info[16] = {};
    std::memcpy(info, name5, 5);
    file.AppendClipInfoExt(info);
    UInt64 infoLength = 0;
    const bool hasInfo =
        file.ChdirWithChk(file.GetClipInfPath()) == 0 && file.GetFileLength(info, &infoLength) == 0 && infoLength != 0;
    if (hasInfo && mp_db->SetClipInfo(items, clipName) == 0) {
        hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(items);
        StcRecord stc{};
        UInt32 last = 0;
        own = clip.GetStatus()->GetStatus() != hdAvcIfo_Status::kIllegalData && clip.GetNumberOfSourcePackets() != 0 &&
              clip.GetStcCount() != 0 && clip.GetStcInfo(0, &stc) == 0 && clip.GetLastStc(&last, &out) == 0 &&
              out > stc.presentationStartTime;
        in = stc.presentationStartTime;
        if (!own) EXTEND_LOGGED(mp_db->ReleaseClipInfo(items));
    } else if (mp_db->IsClipInfoExist(items)) {
        EXTEND_LOGGED(mp_db->ReleaseClipInfo(items));  // what a refused read left in the slot
    }
    UInt32 groups[2] = {kStreamNone, kStreamNone};
    ClipStreams s{};
    if (!own) {
        bool known = false;
        if (items > 0) {
            char previous[16] = {};
            if (mp_db->GetPlayList(0)->GetClipName(items - 1, previous) == 0)
                known = ReadClipStreams(items - 1, previous, &s) == 0;
        }
        if (!known) {
            const hdAvcIfo_Rec::RecStreams defaults =
                hdAvcIfo_Rec::DefaultStreams(static_cast<UInt8>(config.GetRecFrameRateDB()));
            s = {defaults.video, defaults.audio, defaults.pg, defaults.videoExt, defaults.hasPg};
        }
        // The stream must hold a whole group of pictures (the first, ended by the next's start
        // in the medium's whole alignment units): else there is nothing to play and it is left
        // as it is.
        UInt64 firstPts = 0;
        if ((rc = FirstGroupStarts(stream, s.video.pid, fs, groups, &firstPts)) != 0) return rc;
        const UInt64 alignment = config.GetAlignmentByte() != 0 ? config.GetAlignmentByte() : kPacket;
        const UInt32 unit = config.GetAlignmentPacket() != 0 ? config.GetAlignmentPacket() : 1;
        if (groups[1] == kStreamNone ||
            static_cast<UInt64>((groups[1] + unit - 1) / unit * unit) * kPacket > fs - fs % alignment)
            return kRestoreStreamNoGroup;
        in = static_cast<UInt32>(firstPts >> 1);
    }

    if (!mp_db->IsPlayListExist(0)) {
        char fresh[6] = {};
        if ((rc = ext.GetFreeNumber(fresh, 1)) == 0) rc = mp_db->CreatePlayList(0, fresh);
        if (rc != 0) {
            if (own) mp_db->ReleaseClipInfo(items);
            return EXTEND_LOGGED(rc);
        }
    }
    hdAvcIfo_Mon::ErrStr("Recovery >>> RestoreStream(");
    hdAvcIfo_Mon::ErrStr(stream);
    hdAvcIfo_Mon::ErrStr(own ? " own clip" : " item:");
    hdAvcIfo_Mon::ErrDecSp(items);
    hdAvcIfo_Mon::ErrStrLn(")");
    hdAvcIfo_Log::LogRestoreEvent(15, static_cast<UInt16>(items), static_cast<UInt16>(own ? 1 : 0),
                                  static_cast<UInt16>(groups[0]));
    if (!own) {
        // The clip, as the recording's own record would have made it.
        UInt8 clip[66] = {};
        ByteOrder_WriteLE32(clip, items);
        std::memcpy(clip + 4, name5, 5);
        ByteOrder_WriteLE32(clip + 10, s.hasPg ? 1 : 0);
        std::memcpy(clip + 14, &s.video, sizeof s.video);
        std::memcpy(clip + 28, &s.audio, sizeof s.audio);
        std::memcpy(clip + 42, &s.pg, sizeof s.pg);
        UInt8 extension[10] = {};
        hdAvcIfo_Rec::PackVideoCodingExt(s.videoExt, extension);
        std::memcpy(clip + 56, extension, sizeof extension);
        if ((rc = ReplayCreateRecClipInfo(sizeof clip, clip)) != 0) return EXTEND_LOGGED(rc);
    }
    // The chapter, as its record would have made it; its mark takes the clock's date: nothing
    // the medium holds kept the recording's.
    hdAvcIfo_Util::TimeZoneForm zone{};
    hdAvcIfo_Util::DateValues now{};
    hdAvcIfo_Util::GetCurrentDateTime(&zone, &now);
    UInt8 chapter[42] = {};
    ByteOrder_WriteLE32(chapter + 4, items);
    ByteOrder_WriteLE32(chapter + 8, in);
    std::memcpy(chapter + 12, &zone, sizeof zone);
    const UInt32 date[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
    std::memcpy(chapter + 16, date, sizeof date);
    chapter[40] = items == 0 ? 1 : 0;
    chapter[41] = 1;
    mp_common->mp_backup->ClearSeamlessInfo();
    ++m_fileOpenCnt;
    m_restoreState = kMovRec;
    if ((rc = ReplayChapterStart(sizeof chapter, chapter)) == 0 && own)
        rc = mp_db->GetPlayList(0)->SetOutTime(items, out);
    if (rc == 0) rc = CutOffLastRec();
    if (rc == kRestoreStreamAgain) {
        // No whole group after all: the chapter went with its clip; the stream stays.
        --m_fileOpenCnt;
        rc = kRestoreStreamNoTemplate;
    }
    m_fileCloseCnt = m_fileOpenCnt;
    m_chapEndCnt = m_chapStartCnt;
    m_restoreState = kStop;
    return rc != kRestoreStreamNoTemplate ? EXTEND_LOGGED(rc) : rc;
}

UInt32 hdAvcIfo_Restore::RestoreUnjournalledStreams(bool ownClipOnly) {
    hdAvcIfo_File& file = *mp_common->mp_file;
    std::vector<std::string> done;
    char name[6] = {};
    UInt32 rc = 0;
    while (rc == 0 && FindUnjournalledStream(name, &done, ownClipOnly)) {
        done.push_back(name);
        rc = RestoreStreamAlone(name);
        if (rc == kRestoreStreamNoGroup && !ownClipOnly) {
            // Nothing of it plays, and every reader would take it for a movie without its clip.
            char stream[16] = {};
            std::memcpy(stream, name, 5);
            file.AppendStreamExt(stream);
            hdAvcIfo_Mon::ErrStr("Restore >>> Stream without a whole group removed(");
            hdAvcIfo_Mon::ErrStr(stream);
            hdAvcIfo_Mon::ErrStrLn(")");
            rc = file.ChdirWithChk(file.GetStreamPath());
            if (rc == 0) rc = file.Remove(stream);
            if (rc != 0) rc = EXTEND_LOGGED(rc);
            // The set is written as the medium now holds it (an index made anew included).
            if (rc == 0) mp_db->GetIndex()->GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        }
        // A stream that cannot be given a clip stays as it was found.
        if (rc == kRestoreStreamNoTemplate || rc == kRestoreStreamNoGroup) rc = 0;
    }
    m_unjournalledStream = false;
    return rc;
}

UInt32 hdAvcIfo_Restore::RecoverUnjournalledStreams() {
    // The set as loaded (from the journal or the medium's files) takes the streams; then it is
    // written, read back and starts a new journal sector as a recovery's does.
    UInt32 rc = RestoreUnjournalledStreams(m_ownClipOnly);
    if (rc == 0) rc = EXTEND_LOGGED(mp_tools->FlushDB(false));
    if (rc == 0) rc = EXTEND_LOGGED(mp_db->LoadDB());
    if (rc == 0) rc = EXTEND_LOGGED(mp_tools->SetLastClipInfoToBackup());
    // Without a sector of its own yet (a medium read from its files) the journal starts with
    // the base data its load writes next.
    if (rc == 0) EXTEND_LOGGED(mp_common->mp_backup->ChangeSector());
    // A set the medium refused (a write the card failed: the stream's cut, the database) is
    // held in memory alone, and the base data the load writes next would describe it as the
    // medium's: the next load would take it for written. The failure journalled asks for the
    // salvage instead, which writes the set once the medium takes writes again.
    if (rc != 0) MarkRecoveryFailed();
    return rc;
}
