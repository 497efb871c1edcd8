// What the menu-stream writer gets from the database: the stream's parameters, each page
// picture's time stamps, the opened stream file, each page's graphics stream (the PES
// packets of its 21 segment slots behind an index header), and what it reports back: the
// finished pages, which go into the menu playlist, the menu clip and the journal.
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_common.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_packet.h"
#include "ifo/hdavc/CMN/hdavc_param.h"
#include "ifo/hdavc/CMN/hdavc_rledata.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_cpi.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_db_tools.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/IF/hdavc_menu.h"
#include "platform/bytes/byte_order.h"

namespace {
constexpr const char* kMenuStreamSource = "./IF/hdAvcIfo_Menu";
constexpr UInt32 kMenuStreamNotFound = 0xa0810005;
constexpr UInt32 kMenuStreamUnsupported = 0xa051001b;
constexpr UInt32 kMenuStreamTooMany = 0xa0510005;
constexpr UInt32 kMenuStreamBase = 72000;  // the page picture's DTS
constexpr UInt32 kMenuStreamHeader = 188;  // the index header before the PES packets
constexpr UInt32 kMenuStreamOpen = 10, kMenuStreamCreate = 11;
constexpr UInt32 kMenuStreamPlayListSlot = 2, kMenuStreamClipSlot = 1001;

// The label slots of a step: its three objects' slots.
bool menu_is_label_slot(UInt32 slot, UInt32 step) {
    return slot == 3 + step || slot == 9 + step || slot == 15 + step;
}
}  // namespace

const hdAvcIfo_Menu::MenuPesSlot hdAvcIfo_Menu::m_menuPesInfo[hdAvcIfo_Menu::kSegmentSlots] = {
    {0, 15359, -1},      {15359, -1, -1},     {14309, 15359, 0},   {14012, 14309, 10},  {13715, 14012, 13},
    {13418, 13715, 16},  {13320, 13418, 6},   {13222, 13320, 3},   {12172, 13222, 1},   {11875, 12172, 11},
    {11578, 11875, 14},  {11281, 11578, 17},  {11183, 11281, 7},   {11085, 11183, 4},   {10035, 11085, 2},
    {9738, 10035, 12},   {9441, 9738, 15},    {9144, 9441, 18},    {9046, 9144, 8},     {8948, 9046, 5},
    {8948, -1, -1}};

hdAvcIfo_MenuSegments::hdAvcIfo_MenuSegments()
    : ics(1, 20, 10), pds(hdAvcIfo_Menu::kPaletteEntries), pageEnds(hdAvcIfo_Param::GetMaxMenuItems(), 0) {}

UInt32 hdAvcIfo_Menu::GetMenuRecInformation(hdAvcIfo_MenuRecInformation* info) {
    if (info == nullptr) return HDAVC_DB_LOGGED(kMenuStreamSource, hdavc_db::kBadArgument);
    hdAvcIfo_Config& config = *mp_common->mp_config;
    *info = {};
    info->pmtPid = 0x0100;
    info->videoPid = 0x1011;
    info->igPid = 0x1400;
    info->resolutionH = m_resolutionH;
    info->resolutionV = m_resolutionV;
    info->frameRate = config.GetRecFrameRateIF();
    info->maxEpPacketCnt = hdAvcIfo_Param::GetPacketUnit();
    info->maxGraphicsPacketCnt = hdAvcIfo_Param::GetMenuBufferCount();
    info->leastGraphicsBufSize = hdAvcIfo_Param::GetMenuBufferUnit();
    info->maxEsSize = hdAvcIfo_Param::GetMenuBufferSize();
    info->b_existEndOfSequence = hdAvcIfo_Param::GetOpFlagBit1() ? 1 : 0;
    info->b_isHighProfile = 1;
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    const struct {
        const char* label;
        UInt32 value;
    } rows[] = {{"  pmtPID         : ", info->pmtPid},          {"  videoPID       : ", info->videoPid},
                {"  igPID          : ", info->igPid},           {"  resolutionH    : ", info->resolutionH},
                {"  resolutionV    : ", info->resolutionV}};
    out.PutStrLn("***** Get Menu Rec Information *****");
    for (const auto& row : rows) {
        out.PutStr(row.label);
        out.PutHexLn(4, row.value);
    }
    out.PutStr("  frameRate      : ");
    out.PutStrLn(info->frameRate == 2 ? "25" : info->frameRate == 3 ? "29.97" : "UNKNOWN");
    const struct {
        const char* label;
        UInt32 value;
    } more[] = {{"  Max EP Packet  : ", info->maxEpPacketCnt},     {"  Max GRP Packet : ", info->maxGraphicsPacketCnt},
                {"  Least GRP Buf  : ", info->leastGraphicsBufSize}, {"  Max ES Size    : ", info->maxEsSize},
                {"  line21         : ", info->b_line21Switch},       {"  end of seq     : ", info->b_existEndOfSequence},
                {"  end of stream  : ", info->b_existEndOfStream},   {"  AVC Profile    : ", info->b_isHighProfile}};
    for (const auto& row : more) {
        out.PutStr(row.label);
        out.PutDecLn(row.value);
    }
    return 0;
}

UInt32 hdAvcIfo_Menu::GetMenuRecPictureTime(UInt32 page, hdAvcIfo_MenuPictureTime* time) {
    if (time == nullptr) return HDAVC_DB_LOGGED(kMenuStreamSource, hdavc_db::kBadArgument);
    UInt32 rc = 0;
    if (page == 0 || page > m_totalPages) rc = HDAVC_DB_LOGGED(kMenuStreamSource, hdavc_db::kBadArgument);
    const UInt32 frame = mp_common->mp_config->GetRecFrameDuration();
    time->videoDts = kMenuStreamBase;
    time->videoPts = kMenuStreamBase + frame;
    time->scrBase = 0;
    time->scrExtension = 0;
    const UInt64 ats = static_cast<UInt64>(page == 0 ? 0 : page - 1) * 2256 * hdAvcIfo_Param::GetPacketUnit();
    time->arrivalTime = static_cast<UInt32>(ats & 0x3fffffff);
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStrLn("***** Get Menu Rec Picture Information *****");
    const struct {
        const char* label;
        UInt32 value;
    } rows[] = {{"  Video PTS       : ", time->videoPts}, {"  Video DTS       : ", time->videoDts},
                {"  SCR Base        : ", time->scrBase},  {"  SCR Extension   : ", time->scrExtension},
                {"  Start ATS       : ", time->arrivalTime}};
    for (const auto& row : rows) {
        out.PutStr(row.label);
        out.PutDecLn(row.value);
    }
    return rc;
}

UInt32 hdAvcIfo_Menu::MenuStreamName(char* name) {
    if (!mp_db->HasIndex()) return HDAVC_DB_LOGGED(kMenuStreamSource, 0xa0100006);
    std::memset(name, 0, 16);
    UInt32 rc = HDAVC_DB_LOGGED(kMenuStreamSource, mp_db->GetIndex()->GetExtData()->GetMakerPriv()->GetFreeClipNumber(name, 0));
    name[5] = 0;
    mp_common->mp_file->AppendStreamExt(name);
    return rc;
}

UInt32 hdAvcIfo_Menu::OpenMenuRecFile(UInt32* handle) {
    if (handle == nullptr) return HDAVC_DB_LOGGED(kMenuStreamSource, hdavc_db::kBadArgument);
    Backup& backup = *mp_common->mp_backup;
    hdAvcIfo_File& file = *mp_common->mp_file;
    Backup::FinalizeStatus s{};
    UInt32 rc = backup.GetFinalizeStatus(&s);
    char name[16] = {};
    if (rc == 0) {
        s.step = 2;
        rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.WriteFinalizeStatus(s));
        if (rc == 0) rc = MenuStreamName(name);
    }
    if (m_streamOpened != 0) return HDAVC_DB_LOGGED(kMenuStreamSource, kMenuStreamUnsupported);
    Int64 seekPoint = -1;
    UInt64 reached = 0;
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, file.ChdirWithChk(file.GetStreamPath()));
    if (rc == 0) {
        rc = file.OpenStreamFile(name, kMenuStreamOpen, &m_streamHandle);
        if (rc == kMenuStreamNotFound) rc = file.OpenStreamFile(name, kMenuStreamCreate, &m_streamHandle);
        if (rc == 0) {
            m_streamOpened = 1;
            // A restarted finalization goes on after the pages it completed.
            if (s.compPage != 0) {
                seekPoint = static_cast<Int64>(s.compPage) * 192 * hdAvcIfo_Param::GetPacketUnit();
                rc = HDAVC_DB_LOGGED(kMenuStreamSource, file.Seek(m_streamHandle, 0, seekPoint, &reached));
            }
        }
        HDAVC_DB_LOGGED(kMenuStreamSource, rc);
    }
    *handle = m_streamHandle;
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStrLn("***** Open Menu Rec File *****");
    out.PutStr("  File Handle     : ");
    out.PutHexLn(8, m_streamHandle);
    out.PutStr("  Seek Point      : ");
    out.PutDecLn(static_cast<UInt32>(seekPoint));
    out.PutStr("  Result Point    : ");
    out.PutDecLn(static_cast<UInt32>(reached));
    return rc == 0 ? 0 : HDAVC_DB_LOGGED(kMenuStreamSource, rc);
}

UInt32 hdAvcIfo_Menu::CloseMenuRecFile(UInt32 keepStep) {
    if (m_streamOpened == 0) return HDAVC_DB_LOGGED(kMenuStreamSource, 0xa0100006);
    hdAvcIfo_File& file = *mp_common->mp_file;
    const UInt32 recovered = HDAVC_DB_LOGGED(kMenuStreamSource, file.ExecRecovery());
    const UInt32 closed = HDAVC_DB_LOGGED(kMenuStreamSource, file.CloseStreamFile(m_streamHandle));
    m_streamOpened = 0;
    UInt32 rc = recovered != 0 ? recovered : closed;
    if (rc != 0) return rc;
    Backup& backup = *mp_common->mp_backup;
    Backup::FinalizeStatus s{};
    rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.GetFinalizeStatus(&s));
    if (rc == 0 && keepStep != 1) {
        s.step = 4;
        rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.WriteFinalizeStatus(s));
    }
    return rc;
}

UInt32 hdAvcIfo_Menu::AddMenuPageInfo(const hdAvcIfo_MenuPageReport* reports, UInt32 count) {
    if (reports == nullptr && count != 0) return HDAVC_DB_LOGGED(kMenuStreamSource, hdavc_db::kBadArgument);
    std::vector<UInt32>& ends = mp_segments->pageEnds;
    if (count > ends.size()) return HDAVC_DB_LOGGED(kMenuStreamSource, kMenuStreamTooMany);
    MonCtrl& out = hdAvcIfo_Mon::Dbg();
    out.PutStrLn("***** Add Menu Page Info *****");
    out.PutStr("  page_cnt   : ");
    out.PutDecLn(count);
    out.PutStrLn("No.  S_PTM     I_PTM     E_PTM   Size(Pck) IEND(Pck) V-offset");
    const UInt32 unit = hdAvcIfo_Param::GetPacketUnit();
    for (UInt32 k = 0; k < count; ++k) {
        const hdAvcIfo_MenuPageReport& r = reports[k];
        out.PutDecWidth(3, k);
        out.PutSpace();
        const UInt32 row[6] = {r.startTime, r.iPictureTime, r.endTime, r.size, r.iPictureEnd, r.videoOffset};
        for (UInt32 v : row) out.PutHexSp(8, v);
        out.PutCrLf();
        if (r.size != unit) return HDAVC_DB_LOGGED(kMenuStreamSource, kMenuStreamUnsupported);
        ends[k] = r.iPictureEnd;
    }
    Backup& backup = *mp_common->mp_backup;
    Backup::FinalizeStatus s{};
    UInt32 rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.GetFinalizeStatus(&s));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, mp_tools->AddMenuPages(ends.data(), s.compPage, count, s.totalPage));
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.AddMenuPageInfo(s.compPage, count, s.totalPage, ends.data()));
    if (rc == 0) {
        s.step = 3;
        s.compPage += count;
        rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.WriteFinalizeStatus(s));
    }
    UInt32 remain = 0;
    if (rc == 0 && backup.GetRemain(&remain) == 0 && remain < hdAvcIfo_Param::GetReserveSpace())
        rc = HDAVC_DB_LOGGED(kMenuStreamSource, backup.ChangeSector());
    return rc;
}

UInt32 hdAvcIfo_Menu::WriteSegmentPes(UInt32 slot, UInt32 base, UInt32 segmentSize, UInt8** at) {
    const MenuPesSlot& t = m_menuPesInfo[slot];
    PESHeaderInfo pes{};
    pes.streamId = 0xbd;
    pes.payloadLength = segmentSize;
    pes.timeStampMode = t.dts < 0 ? 0 : 1;
    pes.pts = base - static_cast<UInt32>(t.pts);
    pes.dts = t.dts < 0 ? 0 : base - static_cast<UInt32>(t.dts);
    const UInt32 rc = hdAvcIfo_PESHeader::MakeHeader(&pes, *at);
    if (rc != 0) return HDAVC_DB_LOGGED(kMenuStreamSource, rc);
    *at += t.dts < 0 ? 14 : 19;
    m_segmentSizes[slot] = static_cast<Int32>(segmentSize);
    return 0;
}

UInt32 hdAvcIfo_Menu::GetMenuGraphicsStream(UInt32 page, UInt8* buffer) {
    if (buffer == nullptr || m_stepPages[0] == 0 || page == 0 || page > m_totalPages)
        return HDAVC_DB_LOGGED(kMenuStreamSource, hdavc_db::kBadArgument);
    const UInt32 base = kMenuStreamBase + mp_common->mp_config->GetRecFrameDuration();
    hdAvcIfo_MenuPageInformation info{};
    UInt32 rc = GetMenuPageInformation(page, &info);
    if (rc != 0) return rc;
    UInt8* at = buffer + kMenuStreamHeader;
    for (Int32& size : m_segmentSizes) size = 0;
    hdAvcIfo_MenuSegments& seg = *mp_segments;
    // Slot 0: the page's composition.
    rc = MakePageComposition(page, info);
    if (rc == 0) rc = WriteSegmentPes(0, base, seg.ics.GetSize(), &at);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, seg.ics.Write(at));
    if (rc == 0) at += seg.ics.GetSize();
    // Slot 1: the palette.
    if (rc == 0) {
        seg.pds.ResetEntries();
        const hdAvcIfo_MenuPalette* palette = GetPalette();
        for (UInt32 k = 0; k < kPaletteEntries && rc == 0; ++k)
            rc = HDAVC_DB_LOGGED(kMenuStreamSource,
                                 seg.pds.SetEntry(palette[k].id, palette[k].y, palette[k].cr, palette[k].cb, palette[k].t));
    }
    if (rc == 0) rc = WriteSegmentPes(1, base, seg.pds.GetSize(), &at);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, seg.pds.Write(at));
    if (rc == 0) at += seg.pds.GetSize();
    // Slots 2-19: the objects, without the page's own step label and labels of empty steps.
    const UInt32 step = static_cast<UInt32>(info.step);
    for (UInt32 slot = 2; slot < 20 && rc == 0; ++slot) {
        if (menu_is_label_slot(slot, step)) continue;
        bool emptyStep = false;
        for (UInt32 other = 0; other < kStepCount; ++other)
            if (m_stepPages[other] == 0 && menu_is_label_slot(slot, other)) emptyStep = true;
        if (emptyStep) continue;
        RLEImageInfo image{};
        rc = HDAVC_DB_LOGGED(kMenuStreamSource,
                             hdAvcIfo_RLEData::GetImageInfo(static_cast<UInt32>(m_menuPesInfo[slot].image), &image));
        if (rc == 0)
            rc = HDAVC_DB_LOGGED(kMenuStreamSource,
                                 seg.ods.SetObject(static_cast<UInt16>(slot - 2), 0, image.size,
                                                   static_cast<UInt16>(image.width), static_cast<UInt16>(image.height)));
        if (rc == 0) rc = WriteSegmentPes(slot, base, seg.ods.GetHeaderSize() + image.size, &at);
        if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, seg.ods.Write(at));
        if (rc == 0) {
            at += seg.ods.GetHeaderSize();
            rc = HDAVC_DB_LOGGED(kMenuStreamSource,
                                 hdAvcIfo_RLEData::CopyImage(static_cast<UInt32>(m_menuPesInfo[slot].image), at));
            at += image.size;
        }
    }
    // Slot 20: the end of the display set.
    if (rc == 0) rc = WriteSegmentPes(20, base, seg.end.GetSize(), &at);
    if (rc == 0) rc = HDAVC_DB_LOGGED(kMenuStreamSource, seg.end.Write(at));
    if (rc != 0) return rc;
    // The index header: each produced segment's PES packet, in slot order.
    std::memcpy(buffer, "PESI0100", 8);
    ByteOrder_WriteLE32(buffer + 8, 0);
    ByteOrder_WriteLE32(buffer + 12, 0);
    UInt32 entries = 0, offset = kMenuStreamHeader;
    for (UInt32 slot = 0; slot < kSegmentSlots; ++slot) {
        if (m_segmentSizes[slot] == 0) continue;
        const UInt32 length = static_cast<UInt32>(m_segmentSizes[slot]) + (m_menuPesInfo[slot].dts < 0 ? 14 : 19);
        ByteOrder_WriteLE32(buffer + 20 + 8 * entries, offset);
        ByteOrder_WriteLE32(buffer + 24 + 8 * entries, length);
        offset += length;
        ++entries;
    }
    ByteOrder_WriteLE32(buffer + 16, entries);
    return 0;
}

UInt32 hdAvcIfo_Menu::TruncateMenuPages(UInt32 pages) {
    if (!mp_db->IsPlayListExist(kMenuStreamPlayListSlot) || !mp_db->IsClipInfoExist(kMenuStreamClipSlot)) return 0;
    hdAvcIfo_Clpi& clip = *mp_db->GetClipInfo(kMenuStreamClipSlot);
    UInt32 coarse = 0, fine = 0, rc = 0;
    clip.GetEpCount(&coarse, &fine);
    if (pages < fine) {
        UInt32 spn = 0;
        rc = HDAVC_DB_LOGGED(kMenuStreamSource, clip.GetCpiObject()->TruncateEntries(pages, &spn));
        if (rc == 0) clip.SetNumberOfSourcePackets(pages * hdAvcIfo_Param::GetPacketUnit());
        clip.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    }
    hdAvcIfo_Mpls& pl = *mp_db->GetPlayList(kMenuStreamPlayListSlot);
    while (rc == 0 && pages < pl.GetPlayItemCount()) rc = HDAVC_DB_LOGGED(kMenuStreamSource, pl.DelPlayItem(pages));
    pl.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
    return rc;
}
