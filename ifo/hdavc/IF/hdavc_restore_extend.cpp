// The interrupted recording's stream beyond its clip: the groups of pictures that reached the
// medium after the journal's last entry points. The journal takes the entry points some at a
// time, so a recording cut between two of its records left up to a record's worth of whole
// groups on the medium that the clip never heard of; they are found in the stream itself and
// given back to the clip and its play item, the group the cut left open dropped. A recording
// cut before the journal took any of its entry points is searched from the stream's start.
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/IF/hdavc_restore.h"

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
